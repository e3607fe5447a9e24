// Sprites drawn on the OpenGL device under Xvfb: an animated sprite from a
// sheet made by the test shows each frame's colours as driven time advances,
// mirrored by the flips, in screen space and through the camera; sprites
// outside the view submit nothing.

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "Engine_LeafTestSupport.h"
#include "engine/Engine_Sprite.h"
#include "renderer/Internal_TextureOGL.h"

namespace {

using Core::SmartPointer;
using TestSupport::FrameBuffer;
using TestSupport::Pixel;

// Quarters of a frame as the picture shows them.
enum Quarter { TopLeft = 0, TopRight, BottomLeft, BottomRight };

// Frame k's quarter q: every one of the 16 differs from the others.
std::array<uint8_t, 4> FrameColour(int k, int q) {
    return {static_cast<uint8_t>(85 * k), static_cast<uint8_t>(85 * q), static_cast<uint8_t>(255 - 85 * k), 255};
}

Pixel Expected(int k, int q) {
    const auto c = FrameColour(k, q);
    return {c[0], c[1], c[2]};
}

class SpriteDraw : public LeafTest::LeafScene {
protected:
    static constexpr int32_t Cell = 32;

    void SetUp() override {
        LeafScene::SetUp();
        if (!renderer) return;
        // A 2 x 2 grid of 32 x 32 frames. The window of row r starts at
        // v = r / 2 with v counted up from the picture's bottom, so frames 0
        // and 1 (row 0) sit in the picture's lower half.
        const std::string path = folder.File("sheet.png");
        LeafTest::WritePicture(path, 2 * Cell, 2 * Cell, [](int32_t x, int32_t y) {
            const int column = x / Cell;
            const int row = 1 - y / Cell;
            const int frame = row * 2 + column;
            const bool right = x % Cell >= Cell / 2;
            const bool bottom = y % Cell >= Cell / 2;
            return FrameColour(frame, (bottom ? 2 : 0) + (right ? 1 : 0));
        });
        texture = Renderer::TextureOGL::Create(path.c_str(), true);
        std::vector<Engine::SpriteFrame> frames;
        for (int32_t i = 0; i < 4; ++i) frames.push_back(Engine::SpriteFrame{i % 2, i / 2, 0.1f});
        animation = SmartPointer<Engine::SpriteAnimation>(CORE_NEW Engine::SpriteAnimation(texture, Cell, Cell, frames));
    }

    SmartPointer<Engine::Sprite> MakeSprite() {
        return SmartPointer<Engine::Sprite>(CORE_NEW Engine::Sprite(Engine::Sprite::AnimationList{animation}));
    }

    // Checks the four quarters of the sprite centred on scene (x, y) against
    // frame k, with the flips moving the quarters.
    void ExpectFrame(const FrameBuffer& frame, float x, float y, int k, bool flipH, bool flipV,
                     const std::string& what) {
        const float d = Cell / 4.0f;
        for (int q = 0; q < 4; ++q) {
            const bool right = (q == TopRight || q == BottomRight) != flipH;
            const bool top = (q == TopLeft || q == TopRight) != flipV;
            EXPECT_TRUE(PixelIs(frame, x + (right ? d : -d), y + (top ? d : -d), Expected(k, q)))
                << what << ", frame " << k << ", quarter " << q;
        }
    }

    SmartPointer<Renderer::ITexture> texture;
    SmartPointer<Engine::SpriteAnimation> animation;
};

TEST_F(SpriteDraw, AnimatedSheetShowsEachFrameAsTimeAdvancesFlippedEitherWay) {
    struct Placement {
        const char* name;
        float x, y;
        bool flipH, flipV, hud;
    };
    const Placement placements[] = {
        {"plain", -120.0f, 40.0f, false, false, true},
        {"flipped horizontally", -40.0f, 40.0f, true, false, true},
        {"flipped vertically", 40.0f, 40.0f, false, true, true},
        {"flipped both ways", 120.0f, 40.0f, true, true, true},
        {"through the camera", -40.0f, -60.0f, false, false, false},
        {"through the camera, flipped", 40.0f, -60.0f, true, true, false},
    };
    std::vector<SmartPointer<Engine::Sprite>> sprites;
    for (const Placement& p : placements) {
        SmartPointer<Engine::Sprite> sprite = MakeSprite();
        sprite->SetFlipHorizontal(p.flipH);
        sprite->SetFlipVertical(p.flipV);
        sprite->hudObject = p.hud;
        sprite->Play(true);
        Place(sprite, p.x, p.y);
        sprites.push_back(sprite);
    }
    // Delays of 0.1 at dt 0.06: a step every second update, wrapping after 3.
    const int expectedFrames[] = {0, 1, 1, 2, 2, 3, 3, 0};
    for (int update = 0; update < 8; ++update) {
        RenderFrame(0.06f);
        FrameBuffer frame(renderer);
        for (size_t i = 0; i < std::size(placements); ++i) {
            const Placement& p = placements[i];
            ASSERT_EQ(sprites[i]->GetCurrentFrameIndex(), expectedFrames[update]);
            ExpectFrame(frame, p.x, p.y, expectedFrames[update], p.flipH, p.flipV,
                        std::string(p.name) + ", update " + std::to_string(update + 1));
        }
        // Outside the 32 x 32 quad: background.
        EXPECT_TRUE(PixelIs(frame, -120.0f - 18.0f, 40.0f, Background));
        EXPECT_TRUE(PixelIs(frame, -120.0f, 40.0f + 18.0f, Background));
    }
}

TEST_F(SpriteDraw, ModulationColourAndOpacityTintTheFrame) {
    SmartPointer<Engine::Sprite> sprite = MakeSprite();
    sprite->hudObject = true;
    sprite->SetCurrentFrameIndex(3, false);
    sprite->SetModulationColor(Math::Color(1.0f, 0.0f, 1.0f, 0.0f));  // its alpha is not drawn
    sprite->SetOpacity(0.5f);
    Place(sprite, 0.0f, 0.0f);
    RenderFrame();
    FrameBuffer frame(renderer);
    // Frame 3's top-left quarter (255, 0, 0) at half opacity over black.
    EXPECT_TRUE(PixelIs(frame, -8.0f, 8.0f, Pixel{128, 0, 0}, 8));
    // The bottom-right (255, 255, 0) loses its green to the modulation.
    EXPECT_TRUE(PixelIs(frame, 8.0f, -8.0f, Pixel{128, 0, 0}, 8));
}

TEST_F(SpriteDraw, CullingDropsSpritesOutsideTheViewUnlessHeadsUp) {
    SmartPointer<Engine::Sprite> inside = MakeSprite();
    SmartPointer<Engine::Sprite> outside = MakeSprite();
    SmartPointer<Engine::Sprite> hudOutside = MakeSprite();
    hudOutside->hudObject = true;
    SmartPointer<Engine::Sprite> hidden = MakeSprite();
    hidden->SetVisible(false, false);
    Place(inside, 0.0f, 0.0f);
    Place(outside, 5000.0f, 0.0f);
    Place(hudOutside, 5000.0f, 0.0f);
    Place(hidden, 0.0f, 0.0f);
    RenderFrame();  // leaves the camera's view volume in the scene graph

    Engine::RenderQueue& queue = root->GetRenderQueue();
    queue.Reset();
    outside->Draw();
    hidden->Draw();
    EXPECT_EQ(queue.GetTransparentCount(), 0u);
    inside->Draw();
    ASSERT_EQ(queue.GetTransparentCount(), 1u);
    hudOutside->Draw();
    EXPECT_EQ(queue.GetScreenSpaceCount(), 1u);

    // The entry: the queue's quad and effect, the frame window, the frame
    // size under the parent's matrix.
    const Engine::RenderEntry& entry = queue.GetTransparent()[0];
    EXPECT_TRUE(entry.useQueueDefaults);
    EXPECT_EQ(entry.texture.Get(), texture.Get());
    EXPECT_EQ(entry.mesh.Get(), queue.GetUnitQuad());
    EXPECT_EQ(entry.worldMatrix.m[0], 32.0f);
    EXPECT_EQ(entry.textureMatrix.m[0], 0.5f);
    EXPECT_EQ(entry.partIndex, 0);
    queue.Reset();

    // The box follows the frame size and the flips leave it in place.
    outside->SetFlipHorizontal(true);
    Math::BoundingVolume box;
    outside->GetBoundingVolume(box);
    float minX = box.corners[0].x, maxX = box.corners[0].x;
    for (const auto& c : box.corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
    }
    EXPECT_EQ(minX, 5000.0f - 16.0f);
    EXPECT_EQ(maxX, 5000.0f + 16.0f);
}

TEST_F(SpriteDraw, SpriteWithoutFramesOrTextureDrawsNothing) {
    SmartPointer<Engine::SpriteAnimation> empty(
        CORE_NEW Engine::SpriteAnimation(texture, Cell, Cell, std::vector<Engine::SpriteFrame>{}));
    SmartPointer<Engine::SpriteAnimation> untextured(CORE_NEW Engine::SpriteAnimation(
        SmartPointer<Renderer::ITexture>(), Cell, Cell, std::vector<Engine::SpriteFrame>{{0, 0, 0.1f}}));
    SmartPointer<Engine::Sprite> a(CORE_NEW Engine::Sprite(Engine::Sprite::AnimationList{empty}));
    SmartPointer<Engine::Sprite> b(CORE_NEW Engine::Sprite(Engine::Sprite::AnimationList{untextured}));
    SmartPointer<Engine::Sprite> c(CORE_NEW Engine::Sprite(Engine::Sprite::AnimationList{}));
    for (auto* s : {a.Get(), b.Get(), c.Get()}) {
        s->hudObject = true;
        s->Play(true);
        Place(SmartPointer<Engine::Node>(s), 0.0f, 0.0f);
    }
    RenderFrame(1.0f);
    FrameBuffer frame(renderer);
    EXPECT_TRUE(PixelIs(frame, 0.0f, 0.0f, Background));
}

TEST_F(SpriteDraw, LoadedAnimationsTakeTheirPictureFromTheTextureDirectory) {
    // The engine's way of naming a picture: directory, backslash, file name.
    const Core::String directory(folder.Path());
    Core::String path = directory;
    path += "\\sheet.png";
    SmartPointer<Renderer::ITexture> named = Renderer::TextureOGL::Create(path, true);
    std::vector<Engine::SpriteFrame> frames{{0, 1, 0.1f}, {1, 1, 0.1f}};
    SmartPointer<Engine::SpriteAnimation> saved(CORE_NEW Engine::SpriteAnimation(named, Cell, Cell, frames));
    SmartPointer<Engine::Sprite> sprite(CORE_NEW Engine::Sprite(Engine::Sprite::AnimationList{saved}));
    sprite->SetCurrentFrameIndex(1, false);
    Core::MemoryFile out;
    out.WriteObject(sprite.Get());
    const std::string bytes(reinterpret_cast<const char*>(out.GetBuffer().GetData()),
                            static_cast<size_t>(out.GetBuffer().GetSize()));
    // Only the file name is stored.
    EXPECT_NE(bytes.find("sheet.png"), std::string::npos);
    EXPECT_EQ(bytes.find(folder.Path()), std::string::npos);

    Engine::SpriteAnimation::SetTextureDirectorySource(&directory);
    Core::MemoryFile in(out.GetBuffer().GetData(), out.GetBuffer().GetSize());
    SmartPointer<Engine::Sprite> loaded(dynamic_cast<Engine::Sprite*>(in.ReadObject()));
    Engine::SpriteAnimation::SetTextureDirectorySource(nullptr);
    ASSERT_FALSE(in.HasFailed());
    ASSERT_TRUE(loaded);
    // The same path gives the texture already loaded.
    EXPECT_EQ(loaded->GetCurrentAnimation()->GetTexture().Get(), named.Get());

    loaded->hudObject = true;
    Place(loaded, 0.0f, 0.0f);
    RenderFrame();
    FrameBuffer frame(renderer);
    ExpectFrame(frame, 0.0f, 0.0f, 3, false, false, "loaded sprite");
}

}  // namespace

TEST_F(SpriteDraw, SpritesAtNaNPositionsDrawNothingAndLeaveTheOthersInOrder) {
    // Positions a script may set: NaN in any coordinate, in screen space and
    // through the camera, among sprites at ordinary places.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Placement {
        float x, y, z;
        bool hud;
    };
    // Two overlapping screen-space sprites, the nearer (z 1) submitted first
    // and the broken ones between them: the nearer must still cover the other.
    SmartPointer<Engine::Sprite> back = MakeSprite();
    SmartPointer<Engine::Sprite> front = MakeSprite();
    back->hudObject = front->hudObject = true;
    back->SetCurrentFrameIndex(1, false);
    front->SetCurrentFrameIndex(3, false);
    Place(front, 80.0f, 40.0f, 1.0f);
    const Placement broken[] = {{nan, 0.0f, 0.0f, true},  {0.0f, nan, 0.0f, true},  {0.0f, 0.0f, nan, true},
                                {nan, nan, nan, true},    {nan, 0.0f, 0.0f, false}, {0.0f, 0.0f, nan, false}};
    for (const Placement& p : broken) {
        SmartPointer<Engine::Sprite> sprite = MakeSprite();
        sprite->hudObject = p.hud;
        sprite->SetCurrentFrameIndex(2, false);
        Place(sprite, p.x, p.y, p.z);
    }
    Place(back, 88.0f, 40.0f, 0.0f);
    SmartPointer<Engine::Sprite> viewed = MakeSprite();
    Place(viewed, -80.0f, -40.0f);

    RenderFrame();
    FrameBuffer frame(renderer);
    ExpectFrame(frame, 80.0f, 40.0f, 3, false, false, "the nearer sprite");
    EXPECT_TRUE(PixelIs(frame, 88.0f + 12.0f, 40.0f + 8.0f, Expected(1, TopRight)));
    ExpectFrame(frame, -80.0f, -40.0f, 0, false, false, "the sprite through the camera");
    // Nothing of frame 2 anywhere the NaN sprites might have landed.
    for (float x : {-150.0f, -40.0f, 0.0f, 40.0f}) {
        for (float y : {-100.0f, 0.0f, 100.0f}) EXPECT_TRUE(PixelIs(frame, x, y, Background)) << x << ", " << y;
    }
}
