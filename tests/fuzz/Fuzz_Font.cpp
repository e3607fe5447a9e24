// Bitmap fonts: the first input byte picks one of three pages (none, so the
// default picture stands in; a square page; an odd-sized one), the rest is
// the glyph file. The glyph file is read on its own and then as a whole font
// with its page, whose glyphs are looked up and whose text is measured. The
// pages are pictures the surface target already fuzzes; here they are made
// once and kept in the texture registry, as the game keeps its fonts' pages,
// so each input costs no texture upload.

#include "fuzz/Fuzz_Harness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/Engine_BitmapFont.h"
#include "fuzz/Fuzz_Device.h"
#include "os/OS_Image.h"
#include "support/TestSupport_FixtureFiles.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Engine::BitmapFont;
using Engine::Glyph;

// A whole glyph file of cells of that size.
std::vector<uint8_t> GlyphFile(const std::u16string& header, const int32_t metrics[8], int32_t cell) {
    std::vector<TestSupport::GlyphRecord> glyphs;
    for (int i = 0; i < BitmapFont::GLYPH_COUNT; ++i) {
        glyphs.push_back({static_cast<uint16_t>(BitmapFont::FIRST_CHARACTER + i),
                          cell - 1 - i % 3,  // width
                          cell - i % 2,      // advance
                          cell - 2,          // height
                          0, 0,              // reserved
                          0.5f * static_cast<float>(i % 4),  // offset
                          i % 2,             // spacing
                          i % 5});           // top
    }
    return TestSupport::GlyphFile(header, metrics, glyphs);
}

std::vector<uint8_t> Input(uint8_t page, const std::vector<uint8_t>& glyphs) {
    std::vector<uint8_t> input{page};
    input.insert(input.end(), glyphs.begin(), glyphs.end());
    return input;
}

constexpr int32_t kCell = 8;
constexpr int kPageCount = 3;

// One directory per page; the font's path is <directory>/Font.
std::string FontBase(int page) { return Fuzz::ScratchFolder() + "/page" + std::to_string(page) + "/Font"; }

OS::Image PagePicture(int32_t width, int32_t height) {
    OS::Image picture;
    picture.width = width;
    picture.height = height;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool ink = (x % kCell) > 1 && (y % kCell) > 1 && (x % kCell) < kCell - 1;
            for (int k = 0; k < 3; ++k) picture.pixels.push_back(255);
            picture.pixels.push_back(ink ? 255 : 0);
        }
    }
    return picture;
}

// Writes the pages and loads each once, so every later font of the same
// path finds its page in the registry.
void PreparePages() {
    for (int page = 0; page < kPageCount; ++page) {
        std::filesystem::create_directories(Fuzz::ScratchFolder() + "/page" + std::to_string(page));
        const std::string png = FontBase(page) + ".png";
        if (page == 1 && !OS::WriteImageFile(png, PagePicture(10 * kCell, 10 * kCell), OS::ImageFileKind::PNG))
            std::abort();
        if (page == 2 && !OS::WriteImageFile(png, PagePicture(50, 30), OS::ImageFileKind::PNG)) std::abort();
        Fuzz::KeepTexture(Core::String(png));
    }
}

}  // namespace

void FuzzInitialize() {
    Fuzz::StartDevice();
    PreparePages();
}

void FuzzOne(const uint8_t* data, size_t size) {
    if (size < 1) return;
    const std::string base = FontBase(data[0] % kPageCount);
    TestSupport::WriteBytes(base + ".fbf", data + 1, size - 1);

    int32_t metrics[BitmapFont::METRIC_COUNT];
    Glyph records[BitmapFont::GLYPH_COUNT];
    if (!BitmapFont::ReadGlyphFile(Core::String(base + ".fbf"), metrics, records)) {
        for (int32_t m : metrics)
            if (m != 0) std::abort();  // a refused file leaves the metrics zeroed
    }

    Core::SmartPointer<BitmapFont> font(CORE_NEW BitmapFont(Core::String(base)));
    Glyph glyph;
    float window[8];
    for (int32_t character = -130; character < 300; ++character) {
        font->GetGlyph(character, glyph);
        font->GetGlyphTextureCoordinates(character, window);
    }
    // Every byte, the line breaks and tabs among them.
    Core::String text;
    for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
    text += "Line one\n\tLine two\r\n";
    float width = 0, height = 0;
    font->MeasureText(text, width, height);
    font->MeasureText(Core::String("x"), width, height);
}

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    // baseline, cell size, glyph top and line height at their places.
    const int32_t metrics[8] = {0, 6, 0, kCell, 0, 1, kCell + 2, 0};
    seeds.Add("square-page", Input(1, GlyphFile(u"Seed font", metrics, kCell)));
    seeds.Add("odd-page", Input(2, GlyphFile(u"", metrics, kCell)));
    seeds.Add("no-page", Input(0, GlyphFile(u"x", metrics, kCell)));
}
