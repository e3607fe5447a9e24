// Bitmap fonts: the .fbf glyph file read from files the tests write, its
// bounds against damaged files, the texture windows of the cells and the
// measuring of laid-out text against values worked out by hand.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/Engine_BitmapFont.h"
#include "renderer/Renderer_ITexture.h"
#include "support/TestSupport_FixtureFiles.h"
#include "support/TestSupport_GLDevice.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Engine::BitmapFont;
using Engine::Glyph;
using TestSupport::GlyphRecord;

// baseline 20, cell 32, glyph top 6, line height 30; the others unused.
const int32_t METRICS[8] = {101, 20, 103, 32, 105, 6, 30, 108};

std::vector<GlyphRecord> TestGlyphs() {
    std::vector<GlyphRecord> glyphs;
    for (int i = 0; i < 96; ++i) {
        glyphs.push_back(GlyphRecord{static_cast<uint16_t>(32 + i), 10 + i % 5, 12 + i % 3, 16 + i % 4, 1000 + i,
                                     2000 + i, 0.5f * static_cast<float>(i), i % 2, i % 7});
    }
    return glyphs;
}

class GlyphFileTest : public ::testing::Test {
protected:
    TestSupport::TempFolder dir;
    int32_t metrics[8];
    Glyph glyphs[96];

    bool Read(const std::vector<uint8_t>& bytes) {
        TestSupport::WriteBytes(dir.File("font.fbf"), bytes);
        return BitmapFont::ReadGlyphFile(Core::String(dir.File("font.fbf")), metrics, glyphs);
    }
    void ExpectZeroed() {
        for (int32_t m : metrics) EXPECT_EQ(m, 0);
        for (const Glyph& g : glyphs) {
            EXPECT_EQ(g.code, 0);
            EXPECT_EQ(g.advance, 0);
            EXPECT_EQ(g.top, 0);
        }
    }
};

TEST_F(GlyphFileTest, ReadsMetricsAndEveryRecordAfterTheHeaderText) {
    const auto bytes = TestSupport::GlyphFile(u"Test font", METRICS, TestGlyphs());
    ASSERT_EQ(bytes.size(), 3300u + 2 * 9);
    ASSERT_TRUE(Read(bytes));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(metrics[i], METRICS[i]);
    const auto expected = TestGlyphs();
    for (int i = 0; i < 96; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(glyphs[i].code, expected[i].code);
        EXPECT_EQ(glyphs[i].width, expected[i].width);
        EXPECT_EQ(glyphs[i].advance, expected[i].advance);
        EXPECT_EQ(glyphs[i].height, expected[i].height);
        EXPECT_EQ(glyphs[i].reservedA, expected[i].reservedA);
        EXPECT_EQ(glyphs[i].reservedB, expected[i].reservedB);
        EXPECT_EQ(glyphs[i].offset, expected[i].offset);
        EXPECT_EQ(glyphs[i].spacing, expected[i].spacing);
        EXPECT_EQ(glyphs[i].top, expected[i].top);
    }
}

TEST_F(GlyphFileTest, EmptyHeaderPutsTheCellSizeAtSixteenAndTheFirstRecordAtThirtySix) {
    auto bytes = TestSupport::GlyphFile(u"", METRICS, TestGlyphs());
    ASSERT_EQ(bytes.size(), 3300u);
    int32_t cell = 0;
    std::memcpy(&cell, &bytes[16], 4);
    EXPECT_EQ(cell, 32);
    uint16_t firstCode = 0;
    std::memcpy(&firstCode, &bytes[36], 2);
    EXPECT_EQ(firstCode, 32);
    // Bytes after the last record are not read.
    bytes.insert(bytes.end(), 50, 0xEE);
    ASSERT_TRUE(Read(bytes));
    EXPECT_EQ(metrics[BitmapFont::CELL_SIZE], 32);
    EXPECT_EQ(glyphs[95].code, 127);
}

TEST_F(GlyphFileTest, DamagedFilesFailCleanlyWithZeroedGlyphs) {
    const auto good = TestSupport::GlyphFile(u"abc", METRICS, TestGlyphs());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 10)});
    cases.push_back({"empty", {}});
    auto huge = good;
    const uint32_t claimed = 0x7FFFFFFFu;  // header text far beyond the file
    std::memcpy(huge.data(), &claimed, 4);
    cases.push_back({"oversized header", huge});
    auto largest = good;
    const uint32_t all = 0xFFFFFFFFu;
    std::memcpy(largest.data(), &all, 4);
    cases.push_back({"largest header length", largest});
    auto offByOne = good;
    const uint32_t four = 4;  // the file holds three characters
    std::memcpy(offByOne.data(), &four, 4);
    cases.push_back({"header one character too long", offByOne});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(metrics, metrics + 8, 77);
        EXPECT_FALSE(Read(c.bytes));
        ExpectZeroed();
    }
}

TEST_F(GlyphFileTest, MissingFileLeavesZeroedGlyphs) {
    EXPECT_FALSE(BitmapFont::ReadGlyphFile(Core::String(dir.File("absent.fbf")), metrics, glyphs));
    ExpectZeroed();
}

TEST(TextureWindowTest, CellCornersCountVUpwardFromThePageBottom) {
    float windows[96][8];
    BitmapFont::ComputeTextureWindows(512.0f, 32, windows);
    // Glyph 11 ("+") sits in column 1, row 1.
    const float* plus = windows[11];
    EXPECT_FLOAT_EQ(plus[0], 0.0625f);  // bottom left
    EXPECT_FLOAT_EQ(plus[1], 0.875f);
    EXPECT_FLOAT_EQ(plus[2], 0.125f);  // bottom right
    EXPECT_FLOAT_EQ(plus[3], 0.875f);
    EXPECT_FLOAT_EQ(plus[4], 0.125f);  // top right
    EXPECT_FLOAT_EQ(plus[5], 0.9375f);
    EXPECT_FLOAT_EQ(plus[6], 0.0625f);  // top left
    EXPECT_FLOAT_EQ(plus[7], 0.9375f);
    // The last glyph: column 5 of the tenth row.
    EXPECT_FLOAT_EQ(windows[95][0], 160.0f / 512.0f);
    EXPECT_FLOAT_EQ(windows[95][5], (512.0f - 288.0f) / 512.0f);
}

TEST(TextureWindowTest, PageWithoutWidthGivesZeroWindows) {
    float windows[96][8];
    BitmapFont::ComputeTextureWindows(0.0f, 32, windows);
    for (const auto& w : windows) {
        for (float v : w) EXPECT_EQ(v, 0.0f);
    }
}

// ----------------------------------------------------------- whole fonts

class BitmapFontTest : public ::testing::Test {
protected:
    TestSupport::TempFolder dir;
    Core::String path;

    void SetUp() override {
        if (!TestSupport::SharedDevice()) GTEST_SKIP() << "no display (run under xvfb-run)";
        path = Core::String(dir.File("TestFont"));
        TestSupport::WriteBytes(dir.File("TestFont.png"), TestSupport::SolidPng(512, 512, 255, 255, 255, 255));
        TestSupport::WriteBytes(dir.File("TestFont.fbf"), TestSupport::GlyphFile(u"hdr", METRICS, TestGlyphs()));
    }
    static std::pair<float, float> Measure(const BitmapFont& font, const char* text) {
        float w = -1.0f, h = -1.0f;
        font.MeasureText(Core::String(text), w, h);
        return {w, h};
    }
};

TEST_F(BitmapFontTest, LoadsPageAndGlyphsAndAnswersWindows) {
    Core::SmartPointer<BitmapFont> font(CORE_NEW BitmapFont(path));
    ASSERT_TRUE(font->HasGlyphs());
    ASSERT_TRUE(font->GetTexture());
    EXPECT_EQ(font->GetTexture()->GetWidth(), 512);
    EXPECT_EQ(font->GetPath(), path);
    EXPECT_EQ(font->GetLineHeight(), 30.0f);

    float uv[8];
    font->GetGlyphTextureCoordinates('+', uv);
    EXPECT_FLOAT_EQ(uv[0], 0.0625f);
    EXPECT_FLOAT_EQ(uv[1], 0.875f);
    EXPECT_FLOAT_EQ(uv[4], 0.125f);
    EXPECT_FLOAT_EQ(uv[5], 0.9375f);

    Glyph g;
    font->GetGlyph('a', g);
    EXPECT_EQ(g.code, 'a');
    EXPECT_EQ(g.advance, 14);
    // Outside 32..127 the space's record and window answer.
    float space[8];
    font->GetGlyphTextureCoordinates(' ', space);
    for (int character : {0, 31, 128, 300, -61}) {
        SCOPED_TRACE(character);
        font->GetGlyph(character, g);
        EXPECT_EQ(g.code, 32);
        font->GetGlyphTextureCoordinates(character, uv);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(uv[i], space[i]);
    }
}

TEST_F(BitmapFontTest, MeasureTextMatchesHandComputedBoxes) {
    Core::SmartPointer<BitmapFont> font(CORE_NEW BitmapFont(path));
    // a: width 10, advance 14, height 17, spacing 1, top 2; b: 11, 12, 18, 0, 3;
    // the space advances 12; baseline 20, glyph top 6, cell 32, line 30.
    struct Case {
        const char* text;
        float width, height;
    } cases[] = {
        {"", 0, 0},
        {"ab", 24, 19},       // a at y 8..25, b at x 13, y 9..27
        {"aa", 24, 17},       // the second a takes the spacing: x 14
        {"\n", 1, 30},        // a lone line feed
        {"a\nb", 24, 54},     // b on the next line after the end of a
        {"a\r\nb", 11, 54},   // b back at the line start
        {" \t", 60, 1},       // the space then a tab of four spaces
        {"\xC3", 10, 16},     // above 127: the space's record as a plain glyph
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [w, h] = Measure(*font, c.text);
        EXPECT_FLOAT_EQ(w, c.width);
        EXPECT_FLOAT_EQ(h, c.height);
    }
}

TEST_F(BitmapFontTest, ExtremeAdvanceAndSpacingMeasureWithoutOverflow) {
    // The record of 'g' from a glyph file the fuzzer made: advance INT32_MIN,
    // spacing 0x06000000, height 63, width 0. Their difference does not fit
    // in 32 bits.
    const uint8_t record[34] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00,
                                0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x63, 0x00, 0x06, 0x00, 0x00,
                                0x00, 0x07, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00};
    auto bytes = TestSupport::GlyphFile(u"hdr", METRICS, TestGlyphs());
    const size_t at = 4 + 2 * 3 + 8 * 4 + size_t('g' - 32) * 34;
    std::memcpy(&bytes[at], record, sizeof record);
    TestSupport::WriteBytes(dir.File("TestFont.fbf"), bytes);
    Core::SmartPointer<BitmapFont> font(CORE_NEW BitmapFont(path));
    ASSERT_TRUE(font->HasGlyphs());
    // After the first g the pen stands at -2248146944; the second g's
    // spacing brings it to -2^31, and the box spans from there to 0.
    const auto [w, h] = Measure(*font, "gg");
    EXPECT_FLOAT_EQ(w, 2147483648.0f);
    EXPECT_FLOAT_EQ(h, 63.0f);
}

TEST_F(BitmapFontTest, CacheLoadsEachPathOnce) {
    Engine::FontCache cache;
    Core::SmartPointer<BitmapFont> first = BitmapFont::GetFont(cache, path);
    Core::SmartPointer<BitmapFont> second = BitmapFont::GetFont(cache, path);
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(first->GetReferenceCount(), 3);  // the cache and the two callers
    cache.clear();
    EXPECT_EQ(first->GetReferenceCount(), 2);
}

TEST_F(BitmapFontTest, TruncatedGlyphFileLeavesAUsableFontWithZeroMetrics) {
    const auto good = TestSupport::GlyphFile(u"hdr", METRICS, TestGlyphs());
    TestSupport::WriteBytes(dir.File("TestFont.fbf"), std::vector<uint8_t>(good.begin(), good.begin() + 1000));
    Core::SmartPointer<BitmapFont> font(CORE_NEW BitmapFont(path));
    EXPECT_FALSE(font->HasGlyphs());
    EXPECT_EQ(font->GetLineHeight(), 0.0f);
    const auto [w, h] = Measure(*font, "ab\n");
    EXPECT_EQ(w, 1.0f);  // zero-sized glyphs; the line feed box alone is 1 wide
    EXPECT_EQ(h, 0.0f);
}

}  // namespace
