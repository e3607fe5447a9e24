#include "os/OS_FrameFit.h"

#include <algorithm>
#include <limits>

namespace OS {

namespace {

// floor(a / b) for b > 0: positions left of or below the frame stay on their
// side rather than rounding towards it.
int64_t FloorDivide(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}

int32_t Narrow(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// An edge between pixels of one side on the other: edge * to / from at the
// nearest whole pixel, a half going down; that is, the first pixel whose
// centre lies at or beyond the edge. Pixel a lies at or beyond edge x exactly
// when PixelUnder(a) >= x, so an area's edges fall where the pixels they
// bound show, for the mouse as for OpenGL, which draws by pixel centres too.
int64_t MapEdge(int64_t edge, int64_t to, int64_t from) { return -FloorDivide(from - 2 * edge * to, 2 * from); }

// The pixel of the other side under the centre of a pixel of this one.
int64_t PixelUnder(int64_t pixel, int64_t to, int64_t from) { return FloorDivide((2 * pixel + 1) * to, 2 * from); }

}  // namespace

FrameFit::FrameFit(int32_t frameWidth, int32_t frameHeight, int32_t areaWidth, int32_t areaHeight)
    : m_frameWidth(frameWidth),
      m_frameHeight(frameHeight),
      m_areaWidth(areaWidth),
      m_areaHeight(areaHeight),
      m_identity(true) {
    if (frameWidth <= 0 || frameHeight <= 0 || areaWidth <= 0 || areaHeight <= 0 ||
        (frameWidth == areaWidth && frameHeight == areaHeight)) {
        m_shown = {0, 0, std::max(frameWidth, 0), std::max(frameHeight, 0)};
        return;
    }
    m_identity = false;
    // One scale for both directions, the largest that fits: the side whose
    // ratio is the smaller fills the area, the other is centred.
    const int64_t fw = frameWidth, fh = frameHeight, aw = areaWidth, ah = areaHeight;
    int64_t width, height;
    if (aw * fh <= ah * fw) {
        width = aw;
        height = std::clamp<int64_t>(MapEdge(fh, aw, fw), 1, ah);
    } else {
        height = ah;
        width = std::clamp<int64_t>(MapEdge(fw, ah, fh), 1, aw);
    }
    m_shown = {Narrow((aw - width) / 2), Narrow((ah - height) / 2), Narrow(width), Narrow(height)};
}

double FrameFit::GetScaleX() const {
    return m_identity || m_frameWidth <= 0 ? 1.0 : static_cast<double>(m_shown.width) / m_frameWidth;
}

double FrameFit::GetScaleY() const {
    return m_identity || m_frameHeight <= 0 ? 1.0 : static_cast<double>(m_shown.height) / m_frameHeight;
}

FrameRect FrameFit::ToArea(const FrameRect& rect) const {
    if (m_identity) return rect;
    const int64_t x0 = m_shown.x + MapEdge(rect.x, m_shown.width, m_frameWidth);
    const int64_t y0 = m_shown.y + MapEdge(rect.y, m_shown.height, m_frameHeight);
    const int64_t x1 = m_shown.x + MapEdge(int64_t{rect.x} + rect.width, m_shown.width, m_frameWidth);
    const int64_t y1 = m_shown.y + MapEdge(int64_t{rect.y} + rect.height, m_shown.height, m_frameHeight);
    return {Narrow(x0), Narrow(y0), Narrow(x1 - x0), Narrow(y1 - y0)};
}

FrameRect FrameFit::ToFrame(const FrameRect& rect) const {
    if (m_identity) return rect;
    const int64_t x0 = MapEdge(int64_t{rect.x} - m_shown.x, m_frameWidth, m_shown.width);
    const int64_t y0 = MapEdge(int64_t{rect.y} - m_shown.y, m_frameHeight, m_shown.height);
    const int64_t x1 = MapEdge(int64_t{rect.x} + rect.width - m_shown.x, m_frameWidth, m_shown.width);
    const int64_t y1 = MapEdge(int64_t{rect.y} + rect.height - m_shown.y, m_frameHeight, m_shown.height);
    return {Narrow(x0), Narrow(y0), Narrow(x1 - x0), Narrow(y1 - y0)};
}

void FrameFit::PointToFrame(int32_t areaX, int32_t areaY, int32_t& frameX, int32_t& frameY) const {
    if (m_identity) {
        frameX = areaX;
        frameY = areaY;
        return;
    }
    frameX = Narrow(PixelUnder(int64_t{areaX} - m_shown.x, m_frameWidth, m_shown.width));
    frameY = Narrow(PixelUnder(int64_t{areaY} - m_shown.y, m_frameHeight, m_shown.height));
}

void FrameFit::PointToArea(int32_t frameX, int32_t frameY, int32_t& areaX, int32_t& areaY) const {
    if (m_identity) {
        areaX = frameX;
        areaY = frameY;
        return;
    }
    areaX = Narrow(m_shown.x + PixelUnder(frameX, m_shown.width, m_frameWidth));
    areaY = Narrow(m_shown.y + PixelUnder(frameY, m_shown.height, m_frameHeight));
}

bool FrameFit::IsInFrame(int32_t areaX, int32_t areaY) const {
    return areaX >= m_shown.x && areaY >= m_shown.y && int64_t{areaX} < int64_t{m_shown.x} + m_shown.width &&
           int64_t{areaY} < int64_t{m_shown.y} + m_shown.height;
}

int32_t FrameFit::GetBands(FrameRect bands[2]) const {
    if (m_identity) return 0;
    int32_t count = 0;
    if (m_shown.width < m_areaWidth) {
        bands[count++] = {0, 0, m_shown.x, m_areaHeight};
        bands[count++] = {m_shown.x + m_shown.width, 0, m_areaWidth - m_shown.x - m_shown.width, m_areaHeight};
    } else if (m_shown.height < m_areaHeight) {
        bands[count++] = {0, 0, m_areaWidth, m_shown.y};
        bands[count++] = {0, m_shown.y + m_shown.height, m_areaWidth, m_areaHeight - m_shown.y - m_shown.height};
    }
    return count;
}

}  // namespace OS
