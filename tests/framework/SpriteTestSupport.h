#pragma once
// A running game for the sprite tests: one level with one layer, a camera
// that shows the plane z = 0 at one unit a pixel with the origin at the
// window's centre, and one viewport over the whole window; frames run under
// the test clock. Also sprite sheets written by the test and collision
// actors whose frames can be told apart by their rectangles.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_DynamicObject.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "framework/Brimwork_Viewport.h"
#include "os/OS_Image.h"
#include "support/TestSupport_GLDevice.h"
#include "support/TestSupport_TempFolder.h"

namespace SpriteTest {

using Colour = std::array<uint8_t, 4>;

// A picture of columns x rows cells of cell x cell pixels; cell (c, r),
// counted from the picture's top-left, has colourOf(c, r).
inline void WriteSheet(const std::string& path, int32_t columns, int32_t rows, int32_t cell,
                       const std::function<Colour(int32_t, int32_t)>& colourOf) {
    OS::Image image;
    image.width = columns * cell;
    image.height = rows * cell;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const Colour c = colourOf(x / cell, y / cell);
            image.pixels.insert(image.pixels.end(), c.begin(), c.end());
        }
    ASSERT_TRUE(OS::WriteImageFile(path, image, OS::ImageFileKind::PNG)) << path;
}

// The rectangle of frame k of a test actor: 16 + 2k wide and high, centred.
inline Collision2D::KivRect FrameRectangle(int32_t k) {
    const float h = 8.0f + static_cast<float>(k);
    return Collision2D::KivRect(h, -h, h, -h);
}

// One animation of one frame per entry of segmentCounts: frame k has the
// rectangle FrameRectangle(k), segmentCounts[k] horizontal segments (user
// ids 1, 2, ...) and circleCounts[k] circles (user ids 101, ...).
inline Collision2D::CollisionActor* MakeActor(const std::vector<int32_t>& segmentCounts,
                                              const std::vector<int32_t>& circleCounts = {}) {
    auto* actor = new Collision2D::CollisionActor();
    auto* animation = new Collision2D::CollisionAnimation();
    actor->AddCollisionAnimation(animation);
    for (size_t k = 0; k < segmentCounts.size(); ++k) {
        auto* frame = new Collision2D::CollisionFrame();
        frame->SetBoundingRectangle(FrameRectangle(static_cast<int32_t>(k)), true);
        for (int32_t s = 0; s < segmentCounts[k]; ++s) {
            const float y = static_cast<float>(2 * s - 2);
            frame->AddLineSegment(Math::Vector2D(-6.0f, y), Math::Vector2D(6.0f + static_cast<float>(k), y),
                                  static_cast<uint32_t>(s + 1), true);
        }
        const int32_t circles = k < circleCounts.size() ? circleCounts[k] : 0;
        for (int32_t c = 0; c < circles; ++c)
            frame->AddCircle(Math::Vector2D(static_cast<float>(c), 0.0f), 3.0f + static_cast<float>(k),
                             static_cast<uint32_t>(101 + c), true);
        animation->AddCollisionFrame(frame);
    }
    return actor;
}

class SpriteWorld : public ::testing::Test {
protected:
    static constexpr int32_t W = TestSupport::SHARED_WIDTH;
    static constexpr int32_t H = TestSupport::SHARED_HEIGHT;
    // Milliseconds of every frame: dt 0.03.
    static constexpr double FRAME_MS = 30.0;

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
        factory = new FrameworkTest::SpyFactory(1, 1);
        factory->setUp = [this](Brimwork::Level& built) {
            level = &built;
            layer = built.GetLayer(0);
            layer->SetCollisionPartition(Math::Vector2D(-500.0f, -500.0f), 1000, 1000, 100);
            camera = new Brimwork::Camera();
            // Under a 45 degree field of view this far from z = 0, H units
            // fill H pixels.
            camera->SetZOrder(static_cast<float>(H / 2.0 / std::tan(3.14159265358979 / 8.0)));
            layer->AddGameObject(camera);
            auto* viewport = new Brimwork::Viewport(0, 0, W, H);
            viewport->SetCamera(camera);
            built.AddViewport(viewport);
            built.SetClearBackBuffer(true);
            built.SetClearColor(Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
        };
        game = new FrameworkTest::SpyGame(factory, 0);
        if (!game->GetRenderer()) GTEST_SKIP() << "no renderer";
        // The level is built, then a frame measures the first dt.
        Frame();
        Frame();
    }

    void TearDown() override {
        if (game) game->Shutdown();
    }

    // One frame of the game; the next one runs with dt = FRAME_MS / 1000.
    void Frame() {
        FrameworkTest::TestClock::Now() += FRAME_MS;
        game->UpdateFrame();
    }

    // The colour drawn at window pixel (x, y), y counted from the bottom.
    TestSupport::Pixel PixelAt(int32_t x, int32_t y) const {
        TestSupport::FrameBuffer frame(game->GetRenderer());
        return frame.At(x, y);
    }
    TestSupport::Pixel CentrePixel() const { return PixelAt(W / 2, H / 2); }

    // The game takes the actor; its index in the game's list.
    int32_t AddActor(Collision2D::CollisionActor* actor) {
        game->AddCollisionAssets(actor);
        return static_cast<int32_t>(game->GetCollisionAssets().size()) - 1;
    }

    // A geometry collision object on the actor at (0, 0), given to the sprite
    // in the layer's collision layer.
    Collision2D::DynamicObject* GiveCollision(Brimwork::Sprite& sprite, int32_t actorIndex) {
        auto* dynamic = new Collision2D::DynamicObject();
        if (actorIndex >= 0)
            dynamic->AttachCollisionActor(game->GetCollisionAssets()[static_cast<size_t>(actorIndex)], 0, 0);
        dynamic->SetCollisionType(Collision2D::COLLISION_TYPE_GEOMETRY);
        dynamic->SetUpdateOnIdle(true);
        dynamic->SetCanCollid(0u, true);
        sprite.SetCollisionActorIndex(actorIndex);
        sprite.AddCollision(dynamic, layer->GetCollisionId());
        return sprite.GetDynamicObject();
    }

    FrameworkTest::TestClock clock;
    TestSupport::TempFolder folder;
    FrameworkTest::SpyFactory* factory = nullptr;
    Core::SmartPointer<FrameworkTest::SpyGame> game;
    Brimwork::Level* level = nullptr;
    Brimwork::Layer* layer = nullptr;
    Brimwork::Camera* camera = nullptr;
};

}  // namespace SpriteTest
