// Sprite-animation descriptions: where each frame sits in the sheet, the
// frame size, texture sharing, and the "SpriteAnimation" rows in real Lua.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <utility>
#include <vector>

#include "SpriteTestSupport.h"
#include "engine/Engine_SpriteAnimation.h"
#include "support/TestSupport_LuaState.h"

namespace {

using Brimwork::SpriteAnimation;
using Core::SmartPointer;

// (column, row) counted from the picture's top-left, as artists lay sheets out.
using Cell = std::pair<int32_t, int32_t>;

TEST(Brimwork_SpriteAnimation, FramesRunRowByRowFromThePicturesTopLeft) {
    struct Case {
        const char* what;
        int32_t columns, rows;
        size_t delays;
        std::vector<Cell> cells;
    } cases[] = {
        {"three delays on a 4 x 1 grid leave the fourth cell unused", 4, 1, 3, {{0, 0}, {1, 0}, {2, 0}}},
        {"seven delays on 3 columns", 3, 3, 7, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}}},
        {"a 3 x 2 grid with five of six cells", 3, 2, 5, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
        {"one column", 1, 3, 3, {{0, 0}, {0, 1}, {0, 2}}},
        {"no delays, no frames", 2, 2, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> delays;
        for (size_t i = 0; i < c.delays; ++i) delays.push_back(0.1f * static_cast<float>(i + 1));
        const std::vector<Engine::SpriteFrame> frames = SpriteAnimation::BuildFrames(c.columns, c.rows, delays);
        ASSERT_EQ(frames.size(), c.cells.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].column, c.cells[i].first) << "frame " << i;
            // The scene graph counts rows up from the picture's bottom.
            EXPECT_EQ(frames[i].row, c.rows - 1 - c.cells[i].second) << "frame " << i;
            EXPECT_EQ(frames[i].delay, delays[i]);
        }
    }
    // A grid of no columns or rows is outside the data model; it is read as
    // one cell wide or high rather than dividing by zero.
    const std::vector<Engine::SpriteFrame> flat = SpriteAnimation::BuildFrames(0, -2, {1.0f, 1.0f});
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat[1].column, 0);
    EXPECT_EQ(flat[1].row, -1);
}

class Brimwork_SpriteAnimationTexture : public SpriteTest::SpriteWorld {
protected:
    Core::String Sheet(const std::string& name, int32_t width, int32_t height) {
        const std::string path = folder.File(name);
        OS::Image image;
        image.width = width;
        image.height = height;
        image.pixels.assign(static_cast<size_t>(width * height * 4), 200);
        EXPECT_TRUE(OS::WriteImageFile(path, image, OS::ImageFileKind::PNG));
        return Core::String(path);
    }
};

TEST_F(Brimwork_SpriteAnimationTexture, FrameSizeComesFromTheTextureAndOnePathGivesOneTexture) {
    const Core::String wide = Sheet("wide.png", 256, 64);
    SmartPointer<SpriteAnimation> run(new SpriteAnimation(wide, 4, 1, {0.2f, 0.2f, 0.2f}));
    SmartPointer<SpriteAnimation> again(new SpriteAnimation(wide, 4, 1, {1.0f}));
    EXPECT_EQ(run->GetFrameWidth(), 64);
    EXPECT_EQ(run->GetFrameHeight(), 64);
    EXPECT_EQ(run->GetImageFileName(), wide);
    Engine::SpriteAnimation* engine = run->GetEngineAnimation();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->GetFrameWidth(), 64);
    EXPECT_EQ(engine->GetFramesCount(), 3);
    EXPECT_EQ(engine->GetFrame(2).column, 2);
    EXPECT_EQ(engine->GetFrame(2).row, 0);
    // The loop runs over every frame until a script narrows it.
    EXPECT_EQ(engine->GetLoopStartingFrame(), 0);
    EXPECT_EQ(engine->GetLoopEndingFrame(), 2);
    ASSERT_TRUE(engine->GetTexture());
    EXPECT_EQ(engine->GetTexture().Get(), again->GetEngineAnimation()->GetTexture().Get());

    // Remainders are dropped; another path is another texture.
    SmartPointer<SpriteAnimation> odd(new SpriteAnimation(Sheet("odd.png", 100, 50), 3, 2, {1.0f}));
    EXPECT_EQ(odd->GetFrameWidth(), 33);
    EXPECT_EQ(odd->GetFrameHeight(), 25);
    EXPECT_NE(odd->GetEngineAnimation()->GetTexture().Get(), engine->GetTexture().Get());

    // The name reaches the scene graph's animation, which sprites select by.
    run->SetAnimationName("RUN");
    EXPECT_EQ(engine->GetName(), "RUN");
    EXPECT_EQ(run->GetAnimationName(), "RUN");
}

TEST_F(Brimwork_SpriteAnimationTexture, ScriptRowsAnswerFromTheScenesAnimation) {
    SmartPointer<SpriteAnimation> animation(new SpriteAnimation(Sheet("s.png", 96, 64), 3, 2, {0.5f, 0.25f, 0.125f, 1.0f}));
    TestSupport::LuaState lua;
    animation->PushToLua(lua);
    lua_setglobal(lua, "a");
    struct Row {
        const char* chunk;
        const char* expected;
    } rows[] = {
        {"a:SetName('FLY') return a:GetName()", "FLY"},
        {"a:SetName() return a:GetName()", "FLY"},
        {"return a:GetFrameWidth() .. ' ' .. a:GetFrameHeight() .. ' ' .. a:GetFramesCount()", "32 32 4"},
        {"return a:GetFrameDelay(1)", "0.25"},
        {"return a:GetFrameDelay(3.7)", "1"},
        // No frame of that index: nil; no argument: no result at all.
        {"return tostring(a:GetFrameDelay(4))", "nil"},
        {"return tostring(a:GetFrameDelay(-1))", "nil"},
        {"return select('#', a:GetFrameDelay())", "0"},
        {"return a:GetLoopStartingFrame() .. ' ' .. a:GetLoopEndingFrame()", "0 3"},
        {"a:SetLoopStartingFrame(1.9) a:SetLoopEndingFrame(2) "
         "return a:GetLoopStartingFrame() .. ' ' .. a:GetLoopEndingFrame()",
         "1 2"},
        {"a:SetLoopEndingFrame() return a:GetLoopEndingFrame()", "2"},
    };
    for (const Row& row : rows) EXPECT_EQ(lua.Eval(row.chunk), row.expected) << row.chunk;
    EXPECT_EQ(animation->GetEngineAnimation()->GetName(), "FLY");
    EXPECT_EQ(animation->GetEngineAnimation()->GetLoopStartingFrame(), 1);
}

}  // namespace
