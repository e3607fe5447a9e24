// Sprites in a running game under Xvfb: the frame shown, read back from the
// window, as the test clock drives the frames; the collision frame each pass
// tests; the sprite's view test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SpriteTestSupport.h"
#include "collision/Collision_KivRect.h"
#include "engine/Engine_Sprite.h"

namespace {

using Brimwork::Sprite;
using Brimwork::SpriteAnimation;
using Core::SmartPointer;
using TestSupport::Pixel;

const SpriteTest::Colour RED{255, 0, 0, 255};
const SpriteTest::Colour GREEN{0, 255, 0, 255};
const SpriteTest::Colour BLUE{0, 0, 255, 255};
const SpriteTest::Colour WHITE{255, 255, 255, 255};

Pixel Of(const SpriteTest::Colour& c) { return {c[0], c[1], c[2]}; }

class Brimwork_SpriteFrame : public SpriteTest::SpriteWorld {
protected:
    // A sprite of one animation over a sheet of columns x rows cells of 16
    // pixels (colours from the top-left), in the layer at the origin.
    Sprite* AddSprite(const std::vector<SpriteTest::Colour>& cells, int32_t columns, int32_t rows,
                      const std::vector<float>& delays) {
        const std::string path = folder.File("sheet" + std::to_string(sheets++) + ".png");
        SpriteTest::WriteSheet(path, columns, rows, 16, [&](int32_t c, int32_t r) {
            return cells[static_cast<size_t>(r * columns + c)];
        });
        SmartPointer<SpriteAnimation> animation(new SpriteAnimation(Core::String(path), columns, rows, delays));
        auto* sprite = new Sprite({animation.Get()});
        layer->AddGameObject(sprite);
        return sprite;
    }

    int sheets = 0;
};

TEST_F(Brimwork_SpriteFrame, EachFrameShowsItsCellCountedFromTheTopLeft) {
    Sprite* sprite = AddSprite({RED, GREEN, BLUE, WHITE}, 2, 2, {1.0f, 1.0f, 1.0f});
    const Pixel expected[] = {Of(RED), Of(GREEN), Of(BLUE)};
    for (uint32_t frame = 0; frame < 3; ++frame) {
        sprite->SetCurrentFrameIndex(frame, true);
        Frame();
        EXPECT_EQ(sprite->GetCurrentFrameIndex(), frame);
        EXPECT_TRUE(TestSupport::Near(CentrePixel(), expected[frame], 4))
            << "frame " << frame << ": " << TestSupport::ToString(CentrePixel());
    }
    // The quad is one frame (16 pixels) wide: nothing beyond it.
    EXPECT_EQ(PixelAt(W / 2 + 12, H / 2), (Pixel{0, 0, 0}));
}

TEST_F(Brimwork_SpriteFrame, TheClockTurnsTheFrameAndANegativeSpeedFreezesIt) {
    Sprite* sprite = AddSprite({RED, GREEN}, 2, 1, {0.1f, 0.1f});
    sprite->Play(true);
    // dt 0.03 against a delay of 0.1: the timer passes it at the fourth
    // update (0.12), starts again from 0, and passes it again at the eighth.
    const uint32_t shown[] = {0, 0, 0, 1, 1, 1, 1, 0, 0};
    for (size_t update = 0; update < std::size(shown); ++update) {
        Frame();
        ASSERT_EQ(sprite->GetCurrentFrameIndex(), shown[update]) << "update " << update + 1;
        EXPECT_TRUE(TestSupport::Near(CentrePixel(), Of(shown[update] ? GREEN : RED), 4)) << "update " << update + 1;
    }

    sprite->SetAnimationSpeed(-2.0f);
    EXPECT_EQ(sprite->GetAnimationSpeed(), 0.0f);
    for (int update = 0; update < 10; ++update) Frame();
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0u);
    EXPECT_TRUE(sprite->GetNode()->IsPlaying());
    EXPECT_TRUE(TestSupport::Near(CentrePixel(), Of(RED), 4));
}

TEST_F(Brimwork_SpriteFrame, SelectingTheCurrentAnimationOrFrameAgainKeepsTheTimerRunning) {
    Sprite* sprite = AddSprite({RED, GREEN}, 2, 1, {0.1f, 0.1f});
    sprite->Play(true);
    Frame();
    Frame();
    const float timer = sprite->GetNode()->GetFrameTimer();
    ASSERT_GT(timer, 0.0f);
    sprite->SetCurrentAnimationIndex(0, true);
    sprite->SetCurrentFrameIndex(0, true);
    EXPECT_EQ(sprite->GetNode()->GetFrameTimer(), timer);
    // Indices the node does not have leave it as it was.
    sprite->SetCurrentAnimationIndex(1, true);
    sprite->SetCurrentFrameIndex(2, true);
    EXPECT_EQ(sprite->GetCurrentAnimationIndex(), 0u);
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0u);
    EXPECT_EQ(sprite->GetNode()->GetFrameTimer(), timer);
}

TEST_F(Brimwork_SpriteFrame, EachCollisionPassTestsTheFrameDrawnInTheFrameBefore) {
    Sprite* sprite = AddSprite({RED, GREEN}, 2, 1, {0.1f, 0.1f});
    const int32_t actorIndex = AddActor(SpriteTest::MakeActor({1, 1}));
    Collision2D::DynamicObject* dynamic = GiveCollision(*sprite, actorIndex);
    ASSERT_NE(dynamic, nullptr);
    Collision2D::CollisionActor* actor = game->GetCollisionAssets()[static_cast<size_t>(actorIndex)];
    sprite->Play(true);
    Frame();
    int turns = 0;
    for (int update = 0; update < 12; ++update) {
        const int32_t drawn = static_cast<int32_t>(sprite->GetCurrentFrameIndex());
        Frame();
        turns += static_cast<int32_t>(sprite->GetCurrentFrameIndex()) != drawn;
        EXPECT_EQ(dynamic->GetCurrentFrame(), actor->GetFrame(0, drawn)) << "update " << update;
        const Collision2D::KivRect box = dynamic->GetCurrentBoundingRectangle();
        EXPECT_EQ(box.right - box.left, SpriteTest::FrameRectangle(drawn).right * 2.0f) << "update " << update;
    }
    EXPECT_GE(turns, 2);
    // A flipped sprite hands its flips over with the frame.
    sprite->SetFlipHorizontal(true);
    sprite->SetFlipVertical(true);
    Frame();
    EXPECT_TRUE(dynamic->hFlip);
    EXPECT_TRUE(dynamic->vFlip);
}

TEST_F(Brimwork_SpriteFrame, InViewportWhenAnyOfTheFramesBoxIsInTheCamerasView) {
    Sprite* sprite = AddSprite({RED}, 1, 1, {1.0f});
    Frame();
    struct Case {
        const char* what;
        float x, y;
        bool inside;
    } cases[] = {
        {"at the centre", 0.0f, 0.0f, true},
        {"half over the right edge", W / 2.0f + 4.0f, 0.0f, true},
        {"beyond the right edge", W / 2.0f + 40.0f, 0.0f, false},
        {"far below", 0.0f, -1000.0f, false},
    };
    for (const Case& c : cases) {
        sprite->SetPositionXY(c.x, c.y);
        Frame();
        EXPECT_EQ(sprite->IsInViewport(0), c.inside) << c.what;
        EXPECT_EQ(sprite->IsInViewport(level->GetViewport(0)), c.inside) << c.what;
    }
    sprite->SetPositionXY(0.0f, 0.0f);
    Frame();
    // No such viewport, or one without a camera: false.
    EXPECT_FALSE(sprite->IsInViewport(1));
    EXPECT_FALSE(sprite->IsInViewport(-1));
    EXPECT_FALSE(sprite->IsInViewport(static_cast<Brimwork::Viewport*>(nullptr)));
    SmartPointer<Brimwork::Viewport> blind(new Brimwork::Viewport(0, 0, W, H));
    EXPECT_FALSE(sprite->IsInViewport(blind.Get()));
}

}  // namespace
