/*
 * Loads a bitmap font from a page texture and a binary glyph file, works out each cell's texture
 * window once, and answers glyph, window and text-size queries by character. The constructor must
 * read the glyph file before computing the windows, because the cell size is one of the file's
 * metrics. Fonts are shared through a cache keyed by path.
 */
#include "engine/Engine_BitmapFont.h"

#include <algorithm>
#include <cstring>

#include "core/Core_File.h"
#include "pal/PAL_FileSystem.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_ITexture.h"

namespace Engine {

BitmapFont::BitmapFont(const Core::String& path) : m_path(path), m_glyphsLoaded(false) {
    std::memset(m_windows, 0, sizeof(m_windows));
    std::memset(m_metrics, 0, sizeof(m_metrics));
    if (m_path.empty()) {
        m_path = Core::String(PAL::GetExecutableDirectory());
        m_path += "\\Resources\\Fonts\\DefaultFont\\DefaultFont";
    }
    m_page = Renderer::LoadTexture(Core::String(m_path + ".png"), true);
    m_glyphsLoaded = ReadGlyphFile(Core::String(m_path + ".fbf"), m_metrics, m_glyphs);
    const float pageWidth = m_page ? static_cast<float>(m_page->GetWidth()) : 0.0f;
    // If the glyph file failed, the cell size is 0 and every window collapses to the point (0, 1).
    ComputeTextureWindows(pageWidth, m_metrics[CELL_SIZE], m_windows);
}

BitmapFont::~BitmapFont() = default;

Core::SmartPointer<BitmapFont> BitmapFont::GetFont(FontCache& cache, const Core::String& path) {
    // The key is the path exactly as passed, so the empty path and the expanded default path are
    // separate entries and can each load the default font.
    auto found = cache.find(path);
    if (found != cache.end()) return found->second;
    Core::SmartPointer<BitmapFont> font(CORE_NEW BitmapFont(path));
    cache.emplace(path, font);
    return font;
}

Core::SmartPointer<Renderer::ITexture> BitmapFont::GetTexture() const { return m_page; }

bool BitmapFont::ReadGlyphFile(const Core::String& fileName, int32_t metrics[METRIC_COUNT], Glyph glyphs[GLYPH_COUNT]) {
    std::fill(metrics, metrics + METRIC_COUNT, 0);
    std::fill(glyphs, glyphs + GLYPH_COUNT, Glyph());

    Core::DiskFile file(fileName, Core::DiskFile::ReadMode);
    if (!file.IsOpen()) return false;

    // The header text is never used, but its length decides where everything
    // else sits: it must leave room for the whole fixed part in the file.
    uint32_t headerLength = 0;
    Core::ReadUInt32(file, headerLength);
    // The length counts 16-bit units, so it is doubled. Its own 4 bytes are already read, so the
    // check asks only for the rest: a length of 10 needs 20 + 3296 = 3316 more bytes.
    const int64_t headerBytes = 2 * static_cast<int64_t>(headerLength);
    // A stream that cannot tell its size (a pipe, a device) gets a cap instead.
    if (file.HasFailed() || headerLength > MAX_HEADER_LENGTH ||
        !file.CanRead(headerBytes + GLYPH_FILE_FIXED_BYTES - 4)) {
        return false;
    }
    // The header is skipped in 256-byte chunks, so a header of up to 2 MiB needs no buffer of its
    // size.
    uint8_t skip[256];
    for (int64_t left = headerBytes; left > 0;) {
        const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(left, sizeof(skip)));
        file.Read(skip, chunk);
        left -= chunk;
    }

    // The metrics and glyphs are read into locals and copied out only after the failure check, so
    // a file cut short mid-record leaves the outputs zeroed, as set above, rather than half
    // filled.
    int32_t readMetrics[METRIC_COUNT] = {};
    for (int32_t& metric : readMetrics) Core::ReadInt32(file, metric);
    Glyph readGlyphs[GLYPH_COUNT];
    for (Glyph& glyph : readGlyphs) {
        int16_t code = 0;
        // Each record is 34 bytes: a 16-bit code, seven 32-bit integers and one float.
        Core::ReadInt16(file, code);
        glyph.code = static_cast<uint16_t>(code);
        Core::ReadInt32(file, glyph.width);
        Core::ReadInt32(file, glyph.advance);
        Core::ReadInt32(file, glyph.height);
        Core::ReadInt32(file, glyph.reservedA);
        Core::ReadInt32(file, glyph.reservedB);
        Core::ReadFloat(file, glyph.offset);
        Core::ReadInt32(file, glyph.spacing);
        Core::ReadInt32(file, glyph.top);
    }
    if (file.HasFailed()) return false;

    std::copy(readMetrics, readMetrics + METRIC_COUNT, metrics);
    std::copy(readGlyphs, readGlyphs + GLYPH_COUNT, glyphs);
    return true;
}

void BitmapFont::ComputeTextureWindows(float pageWidth, int32_t cellSize, float windows[GLYPH_COUNT][8]) {
    // A page that failed to load has no width; its windows stay at 0 rather
    // than dividing by it.
    if (!(pageWidth > 0.0f)) {
        for (int32_t i = 0; i < GLYPH_COUNT; ++i) std::fill(windows[i], windows[i] + 8, 0.0f);
        return;
    }
    const float r = 1.0f / pageWidth;
    const int64_t c = cellSize;
    for (int32_t i = 0; i < GLYPH_COUNT; ++i) {
        // Ten cells per row. The 64-bit product cannot overflow for any 32-bit cell size. Example:
        // page 256, cell 25, i = 13 is column 3, row 1, so x0 = 75 and y0 = 25, giving u0 ≈ 0.293,
        // u1 ≈ 0.391, vt ≈ 0.902 and vb ≈ 0.805.
        const int64_t x0 = (i % 10) * c;
        const int64_t y0 = (i / 10) * c;
        const float u0 = static_cast<float>(x0) * r;
        const float u1 = static_cast<float>(x0 + c) * r;
        // v counts up from the page's bottom, so row 0 is at the top; the width also serves as the
        // page's height.
        const float vt = (pageWidth - static_cast<float>(y0)) * r;
        const float vb = (pageWidth - static_cast<float>(y0) - static_cast<float>(c)) * r;
        float* w = windows[i];
        w[0] = u0; w[1] = vb;
        w[2] = u1; w[3] = vb;
        w[4] = u1; w[5] = vt;
        w[6] = u0; w[7] = vt;
    }
}

int32_t BitmapFont::GlyphIndex(int32_t character) {
    const int32_t index = character - FIRST_CHARACTER;
    // Example: 'A' (65) gives 33, while 31, 128 and any negative byte give 0, the space.
    return index >= 0 && index < GLYPH_COUNT ? index : 0;
}

void BitmapFont::GetGlyph(int32_t character, Glyph& out) const { out = m_glyphs[GlyphIndex(character)]; }

void BitmapFont::GetGlyphTextureCoordinates(int32_t character, float out[8]) const {
    std::copy(m_windows[GlyphIndex(character)], m_windows[GlyphIndex(character)] + 8, out);
}

namespace {
struct Box {
    float x, y, width, height;
};

void Unite(Box& r, const Box& q) {
    const float left = std::min(r.x, q.x);
    const float top = std::min(r.y, q.y);
    const float right = std::max(r.x + r.width, q.x + q.width);
    const float bottom = std::max(r.y + r.height, q.y + q.height);
    r = Box{left, top, right - left, bottom - top};
}
}  // namespace

void BitmapFont::MeasureText(const Core::String& text, float& width, float& height) const {
    width = 0.0f;
    height = 0.0f;
    if (text.empty()) return;

    const float space = static_cast<float>(m_glyphs[0].advance);
    const float tab = 4.0f * space;
    const float lineHeight = static_cast<float>(m_metrics[LINE_HEIGHT]);
    const float baseline = static_cast<float>(m_metrics[BASELINE]);
    const float glyphTop = static_cast<float>(m_metrics[GLYPH_TOP]);
    float x = 0.0f;
    float y = static_cast<float>(m_metrics[CELL_SIZE]);
    Box r{0.0f, 0.0f, 0.0f, 0.0f};

    for (size_t i = 0; i < text.size(); ++i) {
        // Characters are signed bytes: those above 127 fall outside the font.
        const int32_t ch = static_cast<signed char>(text[i]);
        Box q;
        // A carriage return rewinds the pen and adds no box. If it is the first byte, r keeps its
        // zero box, so the result also spans the origin.
        if (ch == '\r') {
            x = 0.0f;
            continue;
        }
        if (ch == '\n') {
            // A line break adds a 1-wide, line-high box at the pen, so empty lines still add
            // height.
            q = Box{x, y, 1.0f, lineHeight};
            y += lineHeight;
        } else {
            Glyph g;
            GetGlyph(ch, g);
            // Example: with advance 10 and spacing 2, an 'a' at x = 0 leaves x = 8; a following
            // 'b' then starts at 10.
            if (x != 0.0f) x += static_cast<float>(g.spacing);
            if (ch == ' ') {
                q = Box{x, y - baseline, space, 1.0f};
                x += space;
            } else if (ch == '\t') {
                q = Box{x, y - baseline, tab, 1.0f};
                x += tab;
            } else {
                q = Box{x, y - (glyphTop + baseline) + static_cast<float>(g.top), static_cast<float>(g.width),
                        static_cast<float>(g.height)};
                // In 64 bits: both come from the glyph file and may be anything.
                x += static_cast<float>(static_cast<int64_t>(g.advance) - g.spacing);
            }
        }
        // The first box replaces the zero starting box instead of being united with it, so the
        // measure does not reach back to the origin.
        if (i == 0) r = q;
        Unite(r, q);
    }
    width = r.width;
    height = r.height;
}

}  // namespace Engine
