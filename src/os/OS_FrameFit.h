#pragma once
// Where a frame drawn at a fixed size shows in a window of another size: the
// frame is scaled by one factor so that it fits, centred, and the rest of the
// window (bands on two opposite sides, where the aspects differ) shows black.
// The renderer places its viewport, scissor and pixel read-back with it and
// the mouse reads its positions back through it, so that what is drawn at a
// point and what a click there names are one. A window of the frame's own size
// shows the frame as it is, pixel for pixel.

#include <cstdint>

namespace OS {

// Rectangles and points are in pixels with the origin at the bottom-left
// corner: frame pixels on the frame's side, area pixels (the window's) on
// the other.
struct FrameRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const FrameRect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(const FrameRect& other) const { return !(*this == other); }
};

class FrameFit {
public:
    // A frame of frameWidth x frameHeight in an area of areaWidth x
    // areaHeight. An empty frame or area (a window not shown yet) fits as it is.
    FrameFit(int32_t frameWidth = 0, int32_t frameHeight = 0, int32_t areaWidth = 0, int32_t areaHeight = 0);

    // True when frame pixels are area pixels: nothing to map.
    bool IsIdentity() const { return m_identity; }
    int32_t GetFrameWidth() const { return m_frameWidth; }
    int32_t GetFrameHeight() const { return m_frameHeight; }
    int32_t GetAreaWidth() const { return m_areaWidth; }
    int32_t GetAreaHeight() const { return m_areaHeight; }
    // The part of the area that shows the frame.
    const FrameRect& GetShown() const { return m_shown; }
    // Area pixels per frame pixel, across and up.
    double GetScaleX() const;
    double GetScaleY() const;

    // A rectangle of the frame in area pixels. Edges are mapped, not sizes,
    // so rectangles that meet in the frame meet in the area; and an edge goes
    // to the first area pixel whose centre lies at or beyond it, so the area
    // pixels a rectangle covers are exactly those PointToFrame reads back
    // into it (as OpenGL, too, decides by pixel centres).
    FrameRect ToArea(const FrameRect& rect) const;
    // An area rectangle in frame pixels (the inverse of ToArea for the
    // rectangles it gives).
    FrameRect ToFrame(const FrameRect& rect) const;
    // The frame pixel an area pixel shows, and the area pixel at the centre
    // of a frame pixel; positions outside are carried along the same scale.
    void PointToFrame(int32_t areaX, int32_t areaY, int32_t& frameX, int32_t& frameY) const;
    void PointToArea(int32_t frameX, int32_t frameY, int32_t& areaX, int32_t& areaY) const;
    // Whether the area pixel shows part of the frame (not a band).
    bool IsInFrame(int32_t areaX, int32_t areaY) const;
    // The bands: up to two rectangles of the area beside the shown frame;
    // answers how many.
    int32_t GetBands(FrameRect bands[2]) const;

    bool operator==(const FrameFit& other) const {
        return m_frameWidth == other.m_frameWidth && m_frameHeight == other.m_frameHeight &&
               m_areaWidth == other.m_areaWidth && m_areaHeight == other.m_areaHeight;
    }
    bool operator!=(const FrameFit& other) const { return !(*this == other); }

private:
    int32_t m_frameWidth;
    int32_t m_frameHeight;
    int32_t m_areaWidth;
    int32_t m_areaHeight;
    bool m_identity;
    FrameRect m_shown;
};

}  // namespace OS
