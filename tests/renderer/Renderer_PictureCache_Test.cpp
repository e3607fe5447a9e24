// The process-wide cache of pictures' mip chains, without a GL context: what
// it hands out is what a fresh decode gives, a rewritten file is decoded
// again, and it never holds more than its byte limit.

#include <gtest/gtest.h>

#include "renderer/Renderer_PictureCache.h"
#include "Renderer_TestFiles.h"

using namespace RendererTest;
using Renderer::MipChain;
using Renderer::PictureCache;

namespace {

const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kClear{0, 0, 0, 0};

void ExpectSameChain(const MipChain& actual, const MipChain& expected, const std::string& where) {
    EXPECT_EQ(actual.width, expected.width) << where;
    EXPECT_EQ(actual.height, expected.height) << where;
    EXPECT_EQ(actual.opaque, expected.opaque) << where;
    ASSERT_EQ(actual.levels.size(), expected.levels.size()) << where;
    for (size_t i = 0; i < actual.levels.size(); ++i) {
        EXPECT_EQ(actual.levels[i].width, expected.levels[i].width) << where << " level " << i;
        EXPECT_EQ(actual.levels[i].height, expected.levels[i].height) << where << " level " << i;
        EXPECT_TRUE(actual.levels[i].pixels == expected.levels[i].pixels) << where << " level " << i;
    }
}

std::string WritePng(const TestSupport::TempFolder& folder, const std::string& name, const OS::Image& image) {
    const std::string path = folder.File(name);
    EXPECT_TRUE(OS::WriteImageFile(path, image, OS::ImageFileKind::PNG));
    return path;
}

}  // namespace

TEST(PictureCache, HandsOutWhatAFreshDecodeGivesOncePerFileAndSettings) {
    TestSupport::TempFolder folder;
    const std::string path = WritePng(folder, "quarters.png", MakeQuarters(30, 20, kRed, kBlue, kClear, kRed));
    PictureCache cache;
    struct Settings {
        bool mipmaps, nonPowerOfTwo;
        int32_t largest;
    };
    const Settings settings[] = {{true, true, 2048}, {true, false, 2048}, {false, true, 2048}, {false, false, 16}};
    for (const Settings& s : settings) {
        const std::string where = std::string(s.mipmaps ? "mipmaps" : "one level") +
                                  (s.nonPowerOfTwo ? ", any size" : ", powers of two") +
                                  ", largest " + std::to_string(s.largest);
        MipChain fresh;
        ASSERT_TRUE(Renderer::LoadImageMipChain(path.c_str(), s.mipmaps, s.nonPowerOfTwo, s.largest, fresh));
        const auto first = cache.Load(path.c_str(), s.mipmaps, s.nonPowerOfTwo, s.largest);
        ASSERT_NE(first, nullptr) << where;
        ExpectSameChain(*first, fresh, where);
        const auto second = cache.Load(path.c_str(), s.mipmaps, s.nonPowerOfTwo, s.largest);
        EXPECT_EQ(second.get(), first.get()) << where << ": kept";
    }
    EXPECT_EQ(cache.GetMissCount(), 4u);
    EXPECT_EQ(cache.GetHitCount(), 4u);
    EXPECT_EQ(cache.GetEntryCount(), 4u);

    // The engine's spelling of the same file finds the same entry.
    const auto engine = cache.Load(folder.EnginePath("quarters.png").c_str(), true, true, 2048);
    EXPECT_EQ(cache.GetHitCount(), 5u);
    ASSERT_NE(engine, nullptr);

    // What cannot be decoded is refused every time and never kept.
    folder.Write("broken.png", std::string("\x89PNG\r\n\x1a\n not really", 19));
    for (const char* name : {"missing.png", "broken.png", "quarters.tga"})
        EXPECT_EQ(cache.Load(folder.File(name).c_str(), true, true, 2048), nullptr) << name;
    EXPECT_EQ(cache.GetEntryCount(), 4u);
}

TEST(PictureCache, ARewrittenFileIsDecodedAgainEvenWithinTheSameClockTick) {
    TestSupport::TempFolder folder;
    const std::string path = WritePng(folder, "flag.png", MakeQuarters(8, 8, kRed, kRed, kRed, kRed));
    PictureCache cache;
    const auto red = cache.Load(path.c_str(), true, true, 2048);
    ASSERT_NE(red, nullptr);
    // Same size, same length of file, written at once: only the bytes differ.
    WritePng(folder, "flag.png", MakeQuarters(8, 8, kBlue, kBlue, kBlue, kBlue));
    const auto blue = cache.Load(path.c_str(), true, true, 2048);
    ASSERT_NE(blue, nullptr);
    MipChain fresh;
    ASSERT_TRUE(Renderer::LoadImageMipChain(path.c_str(), true, true, 2048, fresh));
    ExpectSameChain(*blue, fresh, "after the rewrite");
    EXPECT_EQ(blue->levels[0].pixels[2], 255);  // blue now
    // Whoever still holds the old chain keeps it intact.
    EXPECT_EQ(red->levels[0].pixels[0], 255);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    EXPECT_EQ(cache.GetMissCount(), 2u);
}

TEST(PictureCache, StaysWithinItsByteLimitDroppingTheLeastRecentlyUsed) {
    TestSupport::TempFolder folder;
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
        paths.push_back(WritePng(folder, "p" + std::to_string(i) + ".png", MakeQuarters(32, 32, kRed, kBlue, kRed, kBlue)));
    PictureCache measure;
    ASSERT_NE(measure.Load(paths[0].c_str(), true, true, 2048), nullptr);
    const size_t one = measure.GetByteCount();
    ASSERT_GT(one, size_t(32 * 32 * 4));

    // Room for two and a half pictures.
    PictureCache cache(one * 5 / 2);
    for (const std::string& path : paths) {
        ASSERT_NE(cache.Load(path.c_str(), true, true, 2048), nullptr);
        EXPECT_LE(cache.GetByteCount(), cache.GetByteLimit());
    }
    EXPECT_EQ(cache.GetEntryCount(), 2u);
    const uint64_t misses = cache.GetMissCount();
    // The two newest are kept; using p2 makes p3 the older one.
    ASSERT_NE(cache.Load(paths[2].c_str(), true, true, 2048), nullptr);
    EXPECT_EQ(cache.GetMissCount(), misses);
    ASSERT_NE(cache.Load(paths[0].c_str(), true, true, 2048), nullptr);  // drops p3
    ASSERT_NE(cache.Load(paths[2].c_str(), true, true, 2048), nullptr);
    EXPECT_EQ(cache.GetMissCount(), misses + 1);
    ASSERT_NE(cache.Load(paths[3].c_str(), true, true, 2048), nullptr);
    EXPECT_EQ(cache.GetMissCount(), misses + 2);

    // Lowering the limit drops at once; a chain above the limit is handed
    // out but not kept.
    cache.SetByteLimit(one);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    EXPECT_LE(cache.GetByteCount(), one);
    cache.SetByteLimit(one / 2);
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    EXPECT_EQ(cache.GetByteCount(), 0u);
    EXPECT_NE(cache.Load(paths[1].c_str(), true, true, 2048), nullptr);
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    cache.SetByteLimit(one * 4);
    ASSERT_NE(cache.Load(paths[1].c_str(), true, true, 2048), nullptr);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
    cache.Clear();
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    EXPECT_EQ(cache.GetByteCount(), 0u);
}
