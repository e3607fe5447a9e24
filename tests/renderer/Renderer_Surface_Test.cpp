// Surfaces and image loading without a GL context: decoding, row order,
// bleeding, the raw surface file, the default picture and the mip chain.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "renderer/Renderer_PowerOfTwo.h"
#include "renderer/Renderer_Surface.h"
#include "Renderer_TestFiles.h"

using namespace RendererTest;
using Core::SmartPointer;
using Renderer::Surface;

namespace {

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};

// Pixel (x, y) of a surface, row 0 being the bottom.
Rgba At(const Surface& s, int32_t x, int32_t y) {
    // Offsets are computed in size_t so a large y times width cannot overflow int32_t, and rows
    // are assumed packed at width * 4 bytes with GetPitch ignored. For example, (3, 12) on a
    // 16-wide surface reads bytes (12 * 16 + 3) * 4 = 780 to 783.
    const uint8_t* p = s.GetPixels() + (size_t(y) * size_t(s.GetWidth()) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Checks each channel separately, so a failure names the channel; where labels the case in the
// message.
void ExpectNear(Rgba actual, Rgba expected, int tolerance, const std::string& where) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
    EXPECT_NEAR(actual.a, expected.a, tolerance) << where;
}

// Identifies the default picture by shape and two sample texels: 256 x 256, pitch 1024 (256 texels
// of 4 bytes), format 0, a grey 6 at (3, 5) and white at the right end of row 0.
void ExpectChecker(const Surface& s, const std::string& why) {
    ASSERT_EQ(s.GetWidth(), 256) << why;
    ASSERT_EQ(s.GetHeight(), 256) << why;
    EXPECT_EQ(s.GetPitch(), 1024) << why;
    EXPECT_EQ(s.GetFormat(), 0) << why;
    ExpectNear(At(s, 3, 5), {6, 6, 6, 255}, 0, why);
    ExpectNear(At(s, 255, 0), {255, 255, 255, 255}, 0, why);
}

}  // namespace

// Higher and lower are strictly above and below the argument, so 4 gives 8 and 2. Nearest compares
// distances, so 5 gives 4 (1 against 3) and 300 gives 256 (44 against 212), while 6 and 384 are
// ties and go up.
TEST(PowerOfTwo, Table) {
    struct Case {
        int32_t a;
        bool is;
        uint32_t higher, lower, nearest;
    };
    // INT32_MIN is judged by its bit pattern 0x80000000, a single set bit, so it counts as a power
    // of two. Zero maps to 1 in all three columns.
    const Case cases[] = {
        {0, false, 1, 1, 1},
        {1, true, 2, 1, 1},
        {3, false, 4, 2, 4},  // a tie goes up
        {4, true, 8, 2, 4},
        {5, false, 8, 4, 4},
        {6, false, 8, 4, 8},
        {200, false, 256, 128, 256},
        {300, false, 512, 256, 256},
        {384, false, 512, 256, 512},
        {1 << 30, true, 0x80000000u, 1 << 29, 1 << 30},
        {(1 << 30) + (1 << 29) + 1, false, 0x80000000u, 1 << 30, 0x80000000u},
        {INT32_MIN, true, 0x80000000u, 1 << 30, 0x80000000u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Renderer::IsPowerOfTwo(c.a), c.is) << c.a;
        // Results are cast to uint32_t because 0x80000000, the next power above 1 << 30, has no
        // positive int32_t value.
        EXPECT_EQ(uint32_t(Renderer::NextHigherPowerOfTwo(c.a)), c.higher) << c.a;
        EXPECT_EQ(uint32_t(Renderer::NextLowerPowerOfTwo(c.a)), c.lower) << c.a;
        EXPECT_EQ(uint32_t(Renderer::NearestPowerOfTwo(c.a)), c.nearest) << c.a;
    }
}

// Only the three suffixes .png, .bmp and .jpg count, in any letter case. The dot is required,
// .jpeg is refused, trailing characters defeat the match, and a bare ".PNG" still counts.
TEST(Surface, ImageNamesAreTestedBySuffixIgnoringCase) {
    struct Case {
        const char* name;
        bool image;
    };
    const Case cases[] = {
        {"a.png", true},  {"a.PNG", true},    {"a.Png", true},  {"\\Dir\\b.bmp", true}, {"c.JPG", true},
        {"c.jpeg", false}, {"c.JPEG", false}, {"d.tga", false}, {"png", false},         {"", false},
        {".PNG", true},   {"a.png ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Renderer::IsImageFileName(c.name), c.image) << c.name;
    EXPECT_FALSE(Renderer::IsImageFileName(nullptr));
}

// A missing picture, a missing file of another suffix and an empty name all fall back to the same
// default picture rather than failing.
TEST(Surface, MissingOrEmptyNameGivesTheCheckerPicture) {
    TestSupport::TempFolder folder;
    ExpectChecker(Surface(folder.File("missing.png").c_str()), "missing .png");
    ExpectChecker(Surface(folder.File("missing.dat").c_str()), "missing raw");
    ExpectChecker(Surface(""), "empty name");
}

// A sized surface of format 0 packs 4 bytes per texel: 3 texels give pitch 12 and 2 rows give 24
// bytes, all of which must start at zero.
TEST(Surface, SizedSurfaceIsZeroed) {
    Surface s(3, 2, 0);
    EXPECT_EQ(s.GetWidth(), 3);
    EXPECT_EQ(s.GetHeight(), 2);
    EXPECT_EQ(s.GetPitch(), 12);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(s.GetPixels()[i], 0);
}

// Every format: the file's top row becomes the surface's last row, and the
// colours arrive as R, G, B, A.
TEST(Surface, DecodesPngBmpAndJpgBottomRowFirst) {
    TestSupport::TempFolder folder;
    // The quarters are given in file order: top left, top right, bottom left, bottom right.
    // Because surface row 0 is the file's bottom row, red is then sampled at y = 12.
    const OS::Image picture = MakeQuarters(16, 16, kRed, kGreen, kBlue, kWhite);
    struct Case {
        const char* name;
        OS::ImageFileKind kind;
        int tolerance;
    };
    // PNG and BMP must decode exactly. JPG is lossy, so each channel may be off by up to 24.
    const Case cases[] = {
        {"q.png", OS::ImageFileKind::PNG, 0},
        {"q.bmp", OS::ImageFileKind::BMP, 0},
        {"q.jpg", OS::ImageFileKind::JPG, 24},
    };
    for (const Case& c : cases) {
        const std::string path = folder.File(c.name);
        ASSERT_TRUE(OS::WriteImageFile(path, picture, c.kind)) << c.name;
        Surface s(path.c_str());
        ASSERT_EQ(s.GetWidth(), 16) << c.name;
        ASSERT_EQ(s.GetHeight(), 16) << c.name;
        EXPECT_EQ(s.GetPitch(), 64) << c.name;
        EXPECT_EQ(s.GetFormat(), 0) << c.name;
        // Sample away from the quarter edges, where JPG blurs.
        ExpectNear(At(s, 3, 12), kRed, c.tolerance, std::string(c.name) + " top left");
        ExpectNear(At(s, 12, 12), kGreen, c.tolerance, std::string(c.name) + " top right");
        ExpectNear(At(s, 3, 3), kBlue, c.tolerance, std::string(c.name) + " bottom left");
        ExpectNear(At(s, 12, 3), kWhite, c.tolerance, std::string(c.name) + " bottom right");
    }
}

TEST(Surface, FileContentsDecideTheDecoderNotTheSuffix) {
    TestSupport::TempFolder folder;
    const std::string path = folder.File("really-a-png.BMP");
    // The file holds PNG bytes but carries the suffix .BMP, so an exact green texel shows the PNG
    // decoder ran.
    ASSERT_TRUE(OS::WriteImageFile(path, MakeImage(1, 1, {kGreen}), OS::ImageFileKind::PNG));
    Surface s(path.c_str());
    ASSERT_EQ(s.GetWidth(), 1);
    ExpectNear(At(s, 0, 0), kGreen, 0, "png named .BMP");
}

TEST(Surface, TransparentPixelsTakeTheirVisibleNeighboursColour) {
    TestSupport::TempFolder folder;
    // Red, invisible green, blue: the middle becomes the average of its two
    // visible neighbours with alpha 0.
    const std::string bleed = folder.File("bleed.png");
    ASSERT_TRUE(OS::WriteImageFile(bleed, MakeImage(3, 1, {kRed, {0, 255, 0, 0}, kBlue}), OS::ImageFileKind::PNG));
    Surface s(bleed.c_str());
    ASSERT_EQ(s.GetWidth(), 3);
    ExpectNear(At(s, 0, 0), kRed, 0, "left");
    // Red and blue each contribute half: (255 + 0) / 2 = 127 with the fraction dropped. The middle
    // texel's own green is discarded, and its alpha stays 0.
    ExpectNear(At(s, 1, 0), {127, 0, 127, 0}, 0, "middle");
    ExpectNear(At(s, 2, 0), kBlue, 0, "right");

    // With no visible neighbour a pixel keeps its own colour, and colour
    // spreads by one pixel only: (0, 0) sees only invisible pixels.
    const std::string lone = folder.File("lone.png");
    ASSERT_TRUE(OS::WriteImageFile(lone, MakeImage(3, 1, {{10, 20, 30, 0}, {40, 50, 60, 0}, kWhite}),
                                   OS::ImageFileKind::PNG));
    Surface t(lone.c_str());
    // The only neighbour of (0, 0) is (1, 0), which is invisible, so (0, 0) keeps its stored
    // colour.
    ExpectNear(At(t, 0, 0), {10, 20, 30, 0}, 0, "no visible neighbour");
    // The white texel is the only visible neighbour of (1, 0), so (1, 0) takes it unaveraged. The
    // result of (0, 0) shows that spreading reads the original alphas, not texels already bled.
    ExpectNear(At(t, 1, 0), {255, 255, 255, 0}, 0, "next to white");

    // Diagonal neighbours count; rows are read from the file's order.
    const std::string diagonal = folder.File("diagonal.png");
    ASSERT_TRUE(OS::WriteImageFile(diagonal, MakeImage(2, 2, {{0, 0, 0, 0}, {9, 9, 9, 0}, {9, 9, 9, 0}, {200, 100, 50, 255}}),
                                   OS::ImageFileKind::PNG));
    Surface d(diagonal.c_str());
    // The file's top row becomes surface row 1. Its left texel has two invisible side neighbours,
    // so only the diagonal opaque texel at the file's bottom right supplies the colour.
    ExpectNear(At(d, 0, 1), {200, 100, 50, 0}, 0, "top left from bottom right");
}

// The layout is row 0: invisible black, then opaque red 100; row 1: opaque green 50, then
// invisible blue 30. Every third texel is filler 7s, which would shift the averages if the stride
// were ignored.
TEST(Surface, BleedTransparentTexelsVisitsOnlyInsideNeighbours) {
    // 2 x 2 rows of stride 12 (one unused pixel per row).
    const uint8_t pixels[24] = {0, 0, 0, 0,     100, 0, 0, 255, 7, 7, 7, 7,  //
                                0, 50, 0, 255,  0, 0, 30, 0,    7, 7, 7, 7};
    uint8_t r, g, b, a;
    // Asks for the texel at the origin with width 2, height 2 and a 12-byte stride. Its visible
    // neighbours are the red one to its right and the green one above, so green averages to (0 +
    // 50) / 2 = 25.
    Renderer::BleedTransparentTexels(pixels, 2, 2, 12, 0, 0, r, g, b, a);
    EXPECT_EQ(r, 50);  // (100 + 0 + 0) / 2: the invisible diagonal is skipped
    EXPECT_EQ(g, 25);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(a, 0);
}

TEST(Surface, ValidRawSurfaceFileIsRead) {
    TestSupport::TempFolder folder;
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::string path = folder.File("picture.raw");
    // The arguments here are format 5, width 2, height 2, pitch 8 and the 16 bytes. 8 equals 2 *
    // 4, and 16 equals pitch times height.
    TestSupport::WriteBytes(path, RawSurfaceBytes(5, 2, 2, 8, pixels));
    Surface s(path.c_str());
    EXPECT_EQ(s.GetFormat(), 5);  // stored, no effect
    ASSERT_EQ(s.GetWidth(), 2);
    ASSERT_EQ(s.GetHeight(), 2);
    EXPECT_EQ(s.GetPitch(), 8);
    // The bytes come back in stored order with no row flip and no bleeding, unlike the decoded
    // pictures above.
    EXPECT_EQ(std::vector<uint8_t>(s.GetPixels(), s.GetPixels() + 16), pixels);

    // A picture name whose contents do not decode still gets the raw reader.
    const std::string named = folder.File("raw.PNG");
    // The contents fail every picture decoder, yet the .PNG name does not stop the fallback to the
    // raw layout.
    TestSupport::WriteBytes(named, RawSurfaceBytes(0, 2, 2, 8, pixels));
    Surface t(named.c_str());
    ASSERT_EQ(t.GetWidth(), 2);
    EXPECT_EQ(t.GetPixels()[15], 16);
}

// A file that is neither a picture nor a raw surface whose header describes
// it exactly gives the default picture, whatever sizes it claims.
TEST(Surface, AnyOtherFileGivesTheCheckerPicture) {
    TestSupport::TempFolder folder;
    // Sixteen bytes are exactly the pixels of a 2 x 2 surface, so only the header fields differ
    // among the cases that use them.
    const std::vector<uint8_t> four(16, 9);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each raw case breaks one rule: the pixel byte count must equal pitch times height (0, 15, 17
    // and a pitch of 12 all fail), sizes must be positive, and products that are huge or that wrap
    // to zero must not be accepted.
    const Case cases[] = {
        {"empty.dat", {}},
        {"short.dat", {1, 2, 3}},
        {"header-only.dat", RawSurfaceBytes(0, 2, 2, 8, {})},
        {"one-byte-short.dat", RawSurfaceBytes(0, 2, 2, 8, std::vector<uint8_t>(15, 1))},
        {"one-byte-long.dat", RawSurfaceBytes(0, 2, 2, 8, std::vector<uint8_t>(17, 1))},
        {"wrong-pitch.dat", RawSurfaceBytes(0, 2, 2, 12, four)},
        {"zero-width.dat", RawSurfaceBytes(0, 0, 2, 0, {})},
        {"negative.dat", RawSurfaceBytes(0, -2, -2, -8, four)},
        {"huge.dat", RawSurfaceBytes(0, 0x7FFFFFFF, 0x7FFFFFFF, 4, four)},
        {"wraps.dat", RawSurfaceBytes(0, 0x40000000, 4, 0, four)},  // 0x40000000 * 4 wraps to 0
        {"text.jpeg", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!',
                                           '!', '!', '!', '!', '!', '!', '!', '!'}},
        {"noise.PNG", std::vector<uint8_t>(4096, 0xA5)},
    };
    for (const Case& c : cases) {
        const std::string path = folder.File(c.name);
        TestSupport::WriteBytes(path, c.bytes);
        ExpectChecker(Surface(path.c_str()), c.name);
    }
}

TEST(Surface, BrokenPicturesFailCleanly) {
    TestSupport::TempFolder folder;
    OS::Image big = MakeQuarters(64, 64, kRed, kGreen, kBlue, kWhite);
    // XOR with i * 37 truncated to a byte scatters the pixel values, so the encoded file stays
    // large and halving it cuts into pixel data rather than trailing bytes.
    for (size_t i = 0; i < big.pixels.size(); ++i) big.pixels[i] ^= uint8_t(i * 37);  // defeat compression
    struct Case {
        const char* name;
        OS::ImageFileKind kind;
    };
    const Case cases[] = {{"cut.png", OS::ImageFileKind::PNG}, {"cut.bmp", OS::ImageFileKind::BMP}};
    for (const Case& c : cases) {
        const std::string path = folder.File(c.name);
        ASSERT_TRUE(OS::WriteImageFile(path, big, c.kind));
        std::vector<uint8_t> bytes = TestSupport::ReadBytes(path);
        // Keeps only the first half of the file, leaving a valid start and no end.
        bytes.resize(bytes.size() / 2);
        TestSupport::WriteBytes(path, bytes);
        OS::Image decoded;
        std::string error;
        // A failed load must report false, fill in an error text and leave no partial pixels
        // behind. The Surface built from the same file then shows the default picture.
        EXPECT_FALSE(OS::LoadImageFile(path, decoded, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(decoded.pixels.empty()) << c.name;
        ExpectChecker(Surface(path.c_str()), c.name);
    }

    // Headers that claim enormous pictures are refused before decoding.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                0,    1,   0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                                0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 1, 0, 32, 0};
    bmp.resize(60, 0);
    std::vector<uint8_t> jpg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 11, 8, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1, 0x11, 0};
    const std::pair<const char*, std::vector<uint8_t>> claims[] = {
        {"huge.png", png}, {"huge.bmp", bmp}, {"huge.jpg", jpg}};
    for (const auto& [name, bytes] : claims) {
        const std::string path = folder.File(name);
        TestSupport::WriteBytes(path, bytes);
        OS::Image decoded;
        std::string error;
        EXPECT_FALSE(OS::LoadImageFile(path, decoded, &error)) << name;
        // The same message text is required from all three formats, so every decoder must reject
        // an oversized header through one shared check.
        EXPECT_EQ(error, "picture size out of range") << name;
        ExpectChecker(Surface(path.c_str()), name);
    }
}

TEST(Surface, PathsResolveBackslashesAndLetterCase) {
    TestSupport::TempFolder folder;
    // The file on disk uses mixed-case folders and forward separators. The request below uses
    // backslashes and different letter case throughout, and it must still find the file.
    std::filesystem::create_directories(folder.File("Resources/Skins"));
    ASSERT_TRUE(OS::WriteImageFile(folder.File("Resources/Skins/Gray.png"), MakeImage(1, 1, {kBlue}),
                                   OS::ImageFileKind::PNG));
    Surface s((folder.File("") + "resources\\skins\\GRAY.PNG").c_str());
    ASSERT_EQ(s.GetWidth(), 1);
    ExpectNear(At(s, 0, 0), kBlue, 0, "resolved");
}

TEST(MipChain, LevelSizesHalveDownToOne) {
    TestSupport::TempFolder folder;
    struct Case {
        int32_t width, height;
        bool mipmaps, nonPowerOfTwo;
        int32_t largest;
        // levels lists the expected (width, height) of each level in order. largest caps each
        // dimension separately.
        std::vector<std::pair<int32_t, int32_t>> levels;
    };
    // Halving uses integer division with a floor of 1, so 100 x 60 gives 12 x 7 from 25 x 15 and 3
    // x 1 from 6 x 3. Without nonPowerOfTwo each side moves to its nearest power (100 to 128, 60
    // to 64) before capping, so 300 x 200 becomes 256 x 256 and then 128 x 128. With it, 200 x 10
    // caps to 64 x 10 and does not keep its aspect.
    const Case cases[] = {
        {256, 64, true, false, 2048, {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
        {1, 1, true, false, 2048, {{1, 1}}},
        {100, 60, false, false, 2048, {{128, 64}}},
        {100, 60, false, true, 2048, {{100, 60}}},
        {100, 60, true, true, 2048, {{100, 60}, {50, 30}, {25, 15}, {12, 7}, {6, 3}, {3, 1}, {1, 1}}},
        {200, 10, false, true, 64, {{64, 10}}},
        {300, 200, false, false, 128, {{128, 128}}},
    };
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string path = folder.File(where + ".png");
        ASSERT_TRUE(OS::WriteImageFile(path, MakeQuarters(c.width, c.height, kRed, kRed, kRed, kRed),
                                       OS::ImageFileKind::PNG));
        std::vector<SmartPointer<Surface>> levels;
        int32_t width = 0, height = 0;
        // The width and height outputs report the source picture's size, not the size of level 0,
        // as the next two checks require.
        ASSERT_TRUE(Renderer::LoadImageMipChain(path.c_str(), c.mipmaps, c.nonPowerOfTwo, c.largest, levels, width,
                                                height))
            << where;
        EXPECT_EQ(width, c.width) << where;
        EXPECT_EQ(height, c.height) << where;
        ASSERT_EQ(levels.size(), c.levels.size()) << where;
        for (size_t i = 0; i < levels.size(); ++i) {
            EXPECT_EQ(levels[i]->GetWidth(), c.levels[i].first) << where << " level " << i;
            EXPECT_EQ(levels[i]->GetHeight(), c.levels[i].second) << where << " level " << i;
            // A count of 1 means the vector holds the only reference to each level.
            EXPECT_EQ(levels[i]->GetReferenceCount(), 1) << where;
            // A flat colour must stay exact through every resize, checked at the right end of row
            // 0.
            ExpectNear(At(*levels[i], levels[i]->GetWidth() - 1, 0), kRed, 0, where + " flat colour");
        }
    }
    std::vector<SmartPointer<Surface>> levels;
    int32_t width = 1, height = 1;
    EXPECT_FALSE(Renderer::LoadImageMipChain(folder.File("missing.png").c_str(), true, true, 64, levels, width, height));
    // Neither file exists in the folder. A failure must leave levels empty and reset width to 0,
    // even though it was 1 before.
    EXPECT_FALSE(Renderer::LoadImageMipChain(folder.File("100x60.tga").c_str(), true, true, 64, levels, width, height));
    EXPECT_TRUE(levels.empty());
    EXPECT_EQ(width, 0);
}

TEST(MipChain, ResamplingKeepsRegionsAndIgnoresInvisibleColour) {
    // Left half red, right half blue, resampled from 100 x 60 to 128 x 64.
    const OS::Image source = MakeQuarters(100, 60, kRed, kBlue, kRed, kBlue);
    // Enlarging 100 to 128 gives scale 0.78125 and radius 1, so output column 0 centres at about
    // -0.11. Both its taps clamp to source column 0, which is why the left edge stays pure red.
    OS::Image wide;
    Renderer::ResampleImage(source, 128, 64, wide);
    ASSERT_EQ(wide.width, 128);
    ASSERT_EQ(wide.height, 64);
    auto pixel = [](const OS::Image& image, int32_t x, int32_t y) {
        const uint8_t* p = image.pixels.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    ExpectNear(pixel(wide, 0, 0), kRed, 0, "left edge");
    ExpectNear(pixel(wide, 40, 30), kRed, 0, "left");
    ExpectNear(pixel(wide, 127, 63), kBlue, 0, "right edge");
    ExpectNear(pixel(wide, 90, 30), kBlue, 0, "right");
    const Rgba seam = pixel(wide, 64, 30);
    EXPECT_GT(seam.r, 10);  // the seam blends both sides
    EXPECT_GT(seam.b, 10);
    // The tap weights are normalised to sum to 1, so red and blue shares add up to one full
    // channel, within 1 for rounding.
    EXPECT_NEAR(int(seam.r) + int(seam.b), 255, 1);

    // Red over invisible black: shrinking blends the alpha, never the black.
    const OS::Image cutout = MakeQuarters(8, 8, kRed, {0, 0, 0, 0}, kRed, {0, 0, 0, 0});
    OS::Image small;
    Renderer::ResampleImage(cutout, 3, 2, small);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) {
            const Rgba p = pixel(small, x, y);
            // Colour is weighted by alpha, so invisible black adds nothing and any texel with some
            // alpha comes out pure red.
            if (p.a > 0) ExpectNear(p, {255, 0, 0, p.a}, 0, "partly visible pixel keeps red");
        }
    EXPECT_EQ(pixel(small, 0, 0).a, 255);
    EXPECT_EQ(pixel(small, 2, 0).a, 0);
    const uint8_t middle = pixel(small, 1, 0).a;
    EXPECT_GT(middle, 60);
    EXPECT_LT(middle, 200);
}

namespace {

// The tent filter written plainly, one channel and one tap at a time, as a
// yardstick for the optimised resampler: the bytes must be the same.
OS::Image PlainResample(const OS::Image& source, int32_t width, int32_t height) {
    // index is a source position already clamped to the edge, and weight is its share after
    // normalising.
    struct Tap {
        int32_t index;
        float weight;
    };
    // Builds, for each output index, the source taps of a tent filter. When shrinking, the radius
    // widens to the scale so every source pixel is covered. When enlarging, it stays 1, which
    // amounts to linear interpolation.
    auto taps = [](int32_t in, int32_t out) {
        std::vector<std::vector<Tap>> all;
        all.resize(size_t(out));
        const double scale = double(in) / double(out);
        const double radius = std::max(1.0, scale);
        for (int32_t o = 0; o < out; ++o) {
            // With equal sizes the general path would also give one tap of weight 1, since the
            // taps at distance 1 get weight 0. This shortcut simply skips that work.
            if (in == out) {
                all[size_t(o)].push_back({o, 1.0f});
                continue;
            }
            // Maps the centre of output pixel o into source coordinates. Both grids are measured
            // from pixel centres, hence the plus and minus 0.5.
            const double centre = (o + 0.5) * scale - 0.5;
            std::vector<double> weights;
            double sum = 0.0;
            for (int64_t s = int64_t(std::ceil(centre - radius)); s <= int64_t(std::floor(centre + radius)); ++s) {
                const double w = 1.0 - std::fabs(double(s) - centre) / radius;
                // Taps exactly one radius away get weight 0 and are dropped, so they neither add
                // an index nor affect the sum.
                if (w <= 0.0) continue;
                // Taps past either edge clamp to the edge pixel, so one index may appear several
                // times, and each copy keeps its own weight.
                all[size_t(o)].push_back({int32_t(std::clamp<int64_t>(s, 0, in - 1)), 0.0f});
                weights.push_back(w);
                sum += w;
            }
            for (size_t i = 0; i < weights.size(); ++i) all[size_t(o)][i].weight = float(weights[i] / sum);
        }
        return all;
    };
    OS::Image target;
    target.width = width;
    target.height = height;
    target.pixels.assign(size_t(width) * size_t(height) * 4, 0);
    // Equal sizes return the source bytes unchanged, including the colours of invisible pixels,
    // which the premultiplied path below would turn to 0.
    if (width == source.width && height == source.height) {
        target.pixels = source.pixels;
        return target;
    }
    // Premultiplies each colour channel by its pixel's alpha and leaves alpha as it is. i | 3
    // finds the alpha of the same pixel; for example, byte 5 (green of pixel 1) uses byte 7.
    std::vector<float> weighted(source.pixels.size());
    for (size_t i = 0; i < weighted.size(); ++i) {
        const float a = source.pixels[i | 3];
        weighted[i] = (i & 3) == 3 ? a : a * source.pixels[i];
    }
    // The filter is applied in two passes: horizontally into across (width by source height), then
    // vertically. The optimised resampler must sum in this same order for its floats to round
    // identically.
    const auto columns = taps(source.width, width);
    const auto rows = taps(source.height, height);
    std::vector<float> across(size_t(width) * size_t(source.height) * 4);
    for (int32_t y = 0; y < source.height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) {
                float sum = 0.0f;
                for (const Tap& tap : columns[size_t(x)])
                    sum += tap.weight * weighted[(size_t(y) * size_t(source.width) + size_t(tap.index)) * 4 + size_t(c)];
                across[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)] = sum;
            }
    // Rounds half up after clamping to 0..255, so 127.5 becomes 128.
    auto toByte = [](float v) { return uint8_t(std::clamp(std::floor(v + 0.5f), 0.0f, 255.0f)); };
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            float s[4];
            for (int c = 0; c < 4; ++c) {
                s[c] = 0.0f;
                for (const Tap& tap : rows[size_t(y)])
                    s[c] += tap.weight * across[(size_t(tap.index) * size_t(width) + size_t(x)) * 4 + size_t(c)];
            }
            uint8_t* out = target.pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            // Dividing by the alpha sum undoes the premultiply. If the alpha sum is zero, the
            // colour stays at the 0 it was filled with, so invisible outputs are black.
            if (s[3] > 0.0f)
                for (int c = 0; c < 3; ++c) out[c] = toByte(s[c] / s[3]);
            out[3] = toByte(s[3]);
        }
    return target;
}

// Noise with every kind of alpha: invisible, opaque and partly visible runs.
OS::Image Noise(int32_t width, int32_t height, uint32_t seed) {
    OS::Image image;
    image.width = width;
    image.height = height;
    uint32_t state = seed;
    // A linear congruential step. The top 8 bits of the 32-bit state give each byte from 0 to 255,
    // and the state is reproducible from seed.
    auto next = [&state] { return (state = state * 1664525u + 1013904223u) >> 24; };
    for (int32_t i = 0; i < width * height; ++i) {
        // A quarter of the kinds are fully invisible and a quarter are opaque. The other half draw
        // an alpha from 0 to 255 before the three colour bytes are drawn.
        const uint32_t kind = next() % 4;
        const uint8_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(next());
        image.pixels.insert(image.pixels.end(), {uint8_t(next()), uint8_t(next()), uint8_t(next()), alpha});
    }
    return image;
}

// Hard edges: bands of full and no alpha and of extreme colours, whose
// filtered sums land exactly on halves, where a changed order of additions
// flips the rounding.
OS::Image Bands(int32_t width, int32_t height) {
    OS::Image image;
    image.width = width;
    image.height = height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // A pixel is invisible when (x / 3 + y / 2) is a multiple of 3, which makes diagonal
            // stripes covering about one third of the picture.
            const bool visible = ((x / 3) + (y / 2)) % 3 != 0;
            // Red is 0 or 255 in blocks 2 wide and 5 high, and green is its complement. Blue is x
            // * 7 truncated to a byte, so it wraps every 37 columns or so.
            const uint8_t level = ((x / 2) ^ (y / 5)) & 1 ? 255 : 0;
            image.pixels.insert(image.pixels.end(), {level, uint8_t(255 - level), uint8_t(x * 7), uint8_t(visible ? 255 : 0)});
        }
    return image;
}

}  // namespace

TEST(MipChain, OptimisedResamplingGivesThePlainFiltersBytes) {
    struct Case {
        int32_t width, height, toWidth, toHeight;
    };
    // Shrinking by powers of two and odd factors, enlarging, one axis only,
    // single rows and columns, row counts around the four-row blocks, and
    // wide filters whose many taps make any change of order show.
    const Case cases[] = {{64, 64, 32, 32}, {100, 60, 128, 64}, {37, 23, 5, 3},  {7, 5, 1, 1},
                          {1, 9, 1, 4},     {9, 1, 3, 1},       {13, 6, 13, 3},  {6, 13, 3, 13},
                          {3, 3, 17, 11},   {255, 7, 64, 2},    {5, 11, 2, 10}, {40, 40, 40, 40},
                          {300, 200, 9, 7}, {257, 129, 128, 64}, {512, 96, 3, 2}};
    // The seed advances once per case, so each case filters different noise while the run as a
    // whole stays repeatable.
    uint32_t seed = 1;
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                                  std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight);
        for (const OS::Image& source : {Noise(c.width, c.height, seed++), Bands(c.width, c.height)}) {
            OS::Image fast;
            Renderer::ResampleImage(source, c.toWidth, c.toHeight, fast);
            const OS::Image plain = PlainResample(source, c.toWidth, c.toHeight);
            ASSERT_EQ(fast.width, plain.width) << where;
            ASSERT_EQ(fast.height, plain.height) << where;
            // The comparison is bytewise with no tolerance. A single rounding difference anywhere
            // fails the case.
            EXPECT_TRUE(fast.pixels == plain.pixels) << where;
        }
    }
}

TEST(MipChain, EveryLevelIsThePlainResampleOfTheWholeSourceBled) {
    for (const bool nonPowerOfTwo : {false, true}) {
        // Large enough for the levels to be made side by side on helper threads.
        const OS::Image source = nonPowerOfTwo ? Noise(330, 210, 7) : Bands(330, 210);
        Renderer::MipChain chain;
        // The arguments are mipmaps on, the chosen size rule and a cap of 2048, which neither
        // source reaches.
        Renderer::BuildMipChain(source, true, nonPowerOfTwo, 2048, chain);
        // The chain keeps the source size, while each level has its own size.
        EXPECT_EQ(chain.width, 330);
        EXPECT_EQ(chain.height, 210);
        // Both sources contain fully invisible pixels, so neither chain may be flagged opaque.
        EXPECT_FALSE(chain.opaque);
        ASSERT_FALSE(chain.levels.empty());
        for (size_t i = 0; i < chain.levels.size(); ++i) {
            const Renderer::MipLevel& level = chain.levels[i];
            // Each level is compared with a fresh resample of the whole source straight to that
            // level's size, not with a resample of the level above. Passing the result through
            // Surface::FromImage applies whatever conversion a surface makes, including its row
            // order.
            const SmartPointer<Surface> expected =
                Surface::FromImage(PlainResample(source, level.width, level.height));
            ASSERT_EQ(level.pixels.size(), size_t(expected->GetWidth()) * size_t(expected->GetHeight()) * 4);
            EXPECT_TRUE(std::equal(level.pixels.begin(), level.pixels.end(), expected->GetPixels()))
                << "level " << i << (nonPowerOfTwo ? " (any size)" : " (powers of two)");
        }
        EXPECT_EQ(chain.levels.back().width, 1);
        EXPECT_EQ(chain.levels.back().height, 1);
    }
    // Opaque when every texel of every level is.
    OS::Image solid = MakeQuarters(9, 5, kRed, kGreen, kBlue, kWhite);
    Renderer::MipChain chain;
    Renderer::BuildMipChain(solid, true, true, 2048, chain);
    EXPECT_TRUE(chain.opaque);
}
