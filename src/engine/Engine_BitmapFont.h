#pragma once
// A bitmap font: one page picture holding the 96 printable ASCII characters in
// square cells, and a glyph file (".fbf") with the font's metrics and each
// character's measures. Fonts are shared by path through the font cache that
// the rendering application owns.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_FontCache.h"

namespace Renderer {
class ITexture;
}

namespace Engine {

// One character's measures as the glyph file stores them.
struct Glyph {
    uint16_t code = 0;      // as stored; glyphs are found by position, not by code
    int32_t width = 0;
    int32_t advance = 0;
    int32_t height = 0;
    int32_t reservedA = 0;
    int32_t reservedB = 0;
    float offset = 0.0f;    // shift of the quad to the left of the pen
    int32_t spacing = 0;    // added before a character that is not first on its line
    int32_t top = 0;
};

class BitmapFont : public Core::Object {
public:
    static constexpr int32_t GLYPH_COUNT = 96;
    static constexpr int32_t FIRST_CHARACTER = 32;
    static constexpr int32_t METRIC_COUNT = 8;
    static constexpr int32_t GLYPH_RECORD_BYTES = 34;
    // The glyph file without its header text: length field, metrics, records.
    static constexpr int64_t GLYPH_FILE_FIXED_BYTES = 4 + METRIC_COUNT * 4 + GLYPH_COUNT * GLYPH_RECORD_BYTES;
    // Header text lengths beyond this (16-bit units) mark a damaged file.
    static constexpr uint32_t MAX_HEADER_LENGTH = 1u << 20;

    // Metric positions in the glyph file (0-based).
    enum Metric { BASELINE = 1, CELL_SIZE = 3, GLYPH_TOP = 5, LINE_HEIGHT = 6 };

    // Loads path + ".png" and path + ".fbf"; the empty path is the default font.
    explicit BitmapFont(const Core::String& path);
    ~BitmapFont() override;

    // The cached font for path, loaded on first request.
    static Core::SmartPointer<BitmapFont> GetFont(FontCache& cache, const Core::String& path);

    const Core::String& GetPath() const { return m_path; }
    Core::SmartPointer<Renderer::ITexture> GetTexture() const;
    float GetLineHeight() const { return static_cast<float>(m_metrics[LINE_HEIGHT]); }
    int32_t GetMetric(int32_t index) const { return index >= 0 && index < METRIC_COUNT ? m_metrics[index] : 0; }
    // Whether the glyph file was read whole; otherwise glyphs and metrics are 0.
    bool HasGlyphs() const { return m_glyphsLoaded; }

    // The record of character - 32, or of the space for characters outside the font.
    void GetGlyph(int32_t character, Glyph& out) const;
    // The cell corners bottom-left, bottom-right, top-right, top-left as (u, v).
    void GetGlyphTextureCoordinates(int32_t character, float out[8]) const;
    // The box around the text laid out from a pen at (0, cell size), lines
    // going down.
    void MeasureText(const Core::String& text, float& width, float& height) const;

    // Reads a glyph file into metrics and glyphs. A file that is missing,
    // shorter than its header claims, or claims an oversized header gives false
    // and leaves both zeroed.
    static bool ReadGlyphFile(const Core::String& fileName, int32_t metrics[METRIC_COUNT], Glyph glyphs[GLYPH_COUNT]);
    // The texture windows of every cell for a square page pageWidth wide.
    static void ComputeTextureWindows(float pageWidth, int32_t cellSize, float windows[GLYPH_COUNT][8]);

private:
    static int32_t GlyphIndex(int32_t character);

    Glyph m_glyphs[GLYPH_COUNT];
    float m_windows[GLYPH_COUNT][8];
    Core::String m_path;
    int32_t m_metrics[METRIC_COUNT];
    Core::SmartPointer<Renderer::ITexture> m_page;
    bool m_glyphsLoaded;
};

}  // namespace Engine
