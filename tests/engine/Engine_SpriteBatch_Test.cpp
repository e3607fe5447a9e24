// The render queue's batched drawing on the OpenGL device under Xvfb: a scene
// of overlapping, turned sprites (opaque and translucent textures, tinted and
// half-transparent ones, flips, depths that reorder them), a debug box that
// cuts the runs, a text under its own effect and a HUD sprite drawn after the
// opaque runs is read back with batching off and on, and the two pictures
// must agree. Draws after the queue find the depth it was cleared to, and
// draws between opaque runs meet the cleared depth as if it had been put back.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine_LeafTestSupport.h"
#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_Mesh.h"
#include "engine/Engine_FontCache.h"
#include "engine/Engine_Sprite.h"
#include "engine/Engine_Text.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_DepthBufferState.h"
#include "renderer/Renderer_Effect.h"

namespace {

using Core::SmartPointer;
using TestSupport::FrameBuffer;
using TestSupport::Pixel;

class SpriteBatch : public LeafTest::LeafScene {
protected:
    void SetUp() override {
        LeafScene::SetUp();
        if (!renderer) return;
        // An opaque 2 x 2 sheet of 16 x 16 frames with a gradient in each.
        const std::string opaquePath = folder.File("opaque.png");
        LeafTest::WritePicture(opaquePath, 32, 32, [](int32_t x, int32_t y) {
            return std::array<uint8_t, 4>{static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8),
                                          static_cast<uint8_t>(40 + 100 * (x / 16) + 50 * (y / 16)), 255};
        });
        // A translucent one: alpha from 0 at the left to nearly 255 at the
        // right, with a hole in the middle.
        const std::string translucentPath = folder.File("translucent.png");
        LeafTest::WritePicture(translucentPath, 16, 16, [](int32_t x, int32_t y) {
            const bool hole = x >= 6 && x < 10 && y >= 6 && y < 10;
            return std::array<uint8_t, 4>{200, static_cast<uint8_t>(255 - y * 12), 60,
                                          static_cast<uint8_t>(hole ? 0 : x * 17)};
        });
        opaque = Renderer::TextureOGL::Create(opaquePath.c_str(), true);
        translucent = Renderer::TextureOGL::Create(translucentPath.c_str(), false);
        ASSERT_TRUE(opaque->IsOpaque());
        ASSERT_FALSE(translucent->IsOpaque());
        std::vector<Engine::SpriteFrame> frames;
        for (int32_t i = 0; i < 4; ++i) frames.push_back(Engine::SpriteFrame{i % 2, i / 2, 1.0f});
        sheet = SmartPointer<Engine::SpriteAnimation>(CORE_NEW Engine::SpriteAnimation(opaque, 16, 16, frames));
        glass = SmartPointer<Engine::SpriteAnimation>(CORE_NEW Engine::SpriteAnimation(
            translucent, 16, 16, std::vector<Engine::SpriteFrame>{Engine::SpriteFrame{0, 0, 1.0f}}));
        fontPath = folder.File("font");
        LeafTest::WriteFont(fontPath);
        font = Engine::BitmapFont::GetFont(cache, Core::String(fontPath));
    }
    void TearDown() override { cache.clear(); }

    SmartPointer<Engine::Sprite> AddSprite(const SmartPointer<Engine::SpriteAnimation>& animation, float x, float y,
                                           float z, float degrees, float scale) {
        SmartPointer<Engine::Sprite> sprite(CORE_NEW Engine::Sprite(Engine::Sprite::AnimationList{animation}));
        lastHolder = Place(sprite, x, y, z);
        lastHolder->SetLocalMatrix(Math::Matrix4x4::Translation(x, y, z) * Math::Matrix4x4::RotationZ(degrees) *
                                   Math::Matrix4x4::Scaling(scale, scale, 1.0f));
        return sprite;
    }

    void BuildScene() {
        // Runs of the opaque sheet broken by translucent sprites, tints and
        // half-transparent sprites; most at z = 0 (submission order), some in
        // front of or behind the plane, which the depth sort moves.
        for (int i = 0; i < 90; ++i) {
            const bool glassy = i % 7 == 6 || (i >= 40 && i < 44);
            const float x = static_cast<float>((i * 37) % 260) - 130.0f;
            const float y = static_cast<float>((i * 53) % 190) - 95.0f;
            const float z = i % 11 == 3 ? 4.0f : (i % 13 == 5 ? -6.0f : 0.0f);
            SmartPointer<Engine::Sprite> sprite =
                AddSprite(glassy ? glass : sheet, x, y, z, static_cast<float>(i * 23 % 360), 1.5f + (i % 5) * 0.5f);
            sprite->SetCurrentFrameIndex(i % 4, false);
            sprite->SetFlipHorizontal(i % 3 == 1);
            sprite->SetFlipVertical(i % 5 == 2);
            if (i >= 20 && i < 30) sprite->SetModulationColor(Math::Color(1.0f, 0.6f, 0.3f, 1.0f));
            if (i >= 60 && i < 66) sprite->SetOpacity(0.5f);
        }
        // A translucent debug box between the sprites: an entry of another
        // effect in the middle of the depth-sorted list.
        AddSprite(sheet, 10.0f, 10.0f, 0.0f, 0.0f, 3.0f);
        lastHolder->SetDebugDisplay(true, false);
        SmartPointer<Engine::Text> text(CORE_NEW Engine::Text("CDCCD", false));
        text->SetFont(font);
        Place(text, -40.0f, -10.0f, 1.0f);
        // Drawn in the screen-space pass, after the opaque runs: it tests
        // against the depth they must have put back.
        SmartPointer<Engine::Sprite> hud = AddSprite(sheet, 30.0f, -30.0f, 0.0f, 10.0f, 2.0f);
        hud->hudObject = true;
    }

    std::vector<Pixel> Draw(bool batching) {
        root->GetRenderQueue().SetBatching(batching);
        RenderFrame();
        FrameBuffer frame(renderer);
        std::vector<Pixel> pixels;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) pixels.push_back(frame.At(x, y));
        return pixels;
    }

    // Pixels that differ, and whether every difference is one step of one
    // channel.
    static void Compare(const std::vector<Pixel>& a, const std::vector<Pixel>& b, int& differing, bool& small) {
        differing = 0;
        small = true;
        for (size_t i = 0; i < a.size(); ++i) {
            int channels = 0, largest = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(a[i][c] - b[i][c]);
                if (d > 0) ++channels;
                largest = std::max(largest, d);
            }
            if (channels == 0) continue;
            ++differing;
            if (channels > 1 || largest > 1) small = false;
        }
    }

    SmartPointer<Engine::TransformationGroup> lastHolder;
    SmartPointer<Renderer::ITexture> opaque;
    SmartPointer<Renderer::ITexture> translucent;
    SmartPointer<Engine::SpriteAnimation> sheet;
    SmartPointer<Engine::SpriteAnimation> glass;
    std::string fontPath;
    Engine::FontCache cache;
    SmartPointer<Engine::BitmapFont> font;
};

TEST_F(SpriteBatch, BatchedRunsDrawThePictureOfEntryByEntryDrawing) {
    BuildScene();
    const std::vector<Pixel> single = Draw(false);
    EXPECT_EQ(root->GetRenderQueue().GetBatchedRunCount(), 0);
    const std::vector<Pixel> batched = Draw(true);
    const Engine::RenderQueue& queue = root->GetRenderQueue();
    // The scene has opaque runs, blended runs and entries that cannot batch.
    EXPECT_GT(queue.GetOpaqueRunCount(), 3);
    EXPECT_GT(queue.GetBatchedRunCount(), queue.GetOpaqueRunCount());
    // Not a blank frame: most of the window is covered.
    int covered = 0;
    for (const Pixel& p : single) covered += p != Pixel{0, 0, 0};
    EXPECT_GT(covered, W * H / 2);

    int differing = 0;
    bool small = true;
    Compare(single, batched, differing, small);
    EXPECT_LE(differing, W * H / 1000) << "pixels that differ";
    EXPECT_TRUE(small) << "a pixel differs by more than one step of one channel";

    // A second batched frame reuses the run buffers and draws the same.
    const std::vector<Pixel> again = Draw(true);
    EXPECT_EQ(again, batched);
}

TEST_F(SpriteBatch, OpaqueRunsPutTheClearedDepthBackForLaterDraws) {
    for (int i = 0; i < 40; ++i) {
        const float x = static_cast<float>((i * 37) % 260) - 130.0f;
        const float y = static_cast<float>((i * 53) % 190) - 95.0f;
        AddSprite(sheet, x, y, 0.0f, static_cast<float>(i * 23 % 360), 3.0f);
    }
    RenderFrame();
    ASSERT_GT(root->GetRenderQueue().GetOpaqueRunCount(), 0);

    // A quad over the whole window at depth 0.5 under the depth test: it
    // covers every pixel only where the depth is back at the cleared 1.
    SmartPointer<Renderer::Effect> effect = Renderer::Effect::CreateColoredBlendedEffect();
    Renderer::Technique* technique = effect->GetTechnique(0).Get();
    technique->SaveStates();
    technique->GetPass(0)->Apply();
    const Math::Matrix4x4 identity;
    renderer->SetWorldMatrix(identity);
    renderer->SetViewMatrix(identity);
    renderer->SetProjectionMatrix(identity);
    renderer->SetCurrentColor(Math::Color(0.2f, 0.4f, 0.6f, 1.0f));
    renderer->DrawRectangle(-1.0f, -1.0f, 1.0f, 1.0f);
    technique->RestoreStates();

    FrameBuffer frame(renderer);
    const Pixel first = frame.At(0, 0);
    EXPECT_NE(first, (Pixel{0, 0, 0}));
    int other = 0;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) other += frame.At(x, y) != first;
    EXPECT_EQ(other, 0) << "pixels the later quad did not reach";
}

// Later entries of a list test against the depth the viewport was cleared
// to, even where opaque runs have written depth of their own: those lying
// nearer than it show, those behind it stay hidden, sprites and meshes alike.
// Cleared to 0.5 with identity matrices, a quad at z lies at depth (z + 1) / 2.
TEST_F(SpriteBatch, DrawsAfterOpaqueRunsMeetTheClearedDepth) {
    const std::string halfPath = folder.File("half.png");
    LeafTest::WritePicture(halfPath, 8, 8, [](int32_t, int32_t) { return std::array<uint8_t, 4>{40, 220, 90, 128}; });
    SmartPointer<Renderer::ITexture> half = Renderer::TextureOGL::Create(halfPath.c_str(), false);
    // A triangle pair of its own under a blended effect: drawn entry by entry.
    SmartPointer<Engine::Mesh> square(CORE_NEW Engine::Mesh());
    for (const auto& corner : {std::array<float, 2>{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}})
        square->AddPosition(Math::Vector3D(corner[0], corner[1], 0.0f));
    for (uint32_t index : {0u, 1u, 2u, 2u, 3u, 0u}) square->AddIndex(index);
    square->AddPart(Engine::Mesh::Part{0, 5, -1, true});
    SmartPointer<Renderer::Effect> tint = Renderer::Effect::CreateColoredBlendedEffect();

    Engine::RenderQueue& queue = root->GetRenderQueue();
    auto quad = [](float x, float y, float z, float width, float height) {
        return Math::Matrix4x4::Translation(x, y, z) * Math::Matrix4x4::Scaling(width, height, 1.0f);
    };
    auto sprite = [&](const SmartPointer<Renderer::ITexture>& texture, const Math::Matrix4x4& world) {
        Engine::RenderEntry entry;
        entry.useQueueDefaults = true;
        entry.texture = texture;
        entry.worldMatrix = world;
        queue.Submit(entry);
    };
    auto mesh = [&](const Math::Matrix4x4& world) {
        Engine::RenderEntry entry;
        entry.mesh = square;
        entry.effect = tint;
        entry.partIndex = 0;
        entry.color = Math::Color(0.9f, 0.2f, 0.7f, 0.5f);
        entry.worldMatrix = world;
        queue.Submit(entry);
    };
    auto frame = [&](bool behind) {
        renderer->SetViewport({0, 0, W, H, 0.0f, 1.0f});
        renderer->SetViewMatrix(Math::Matrix4x4());
        renderer->SetProjectionMatrix(Math::Matrix4x4());
        Renderer::DepthBufferState writing;
        writing.write = true;
        renderer->SetDepthBufferState(writing);
        renderer->ClearBuffers(Math::Color(0, 0, 0, 1), 0.5f, 0);
        queue.NoteDepthCleared(0.5f);
        // An opaque run of two quads over the left half, at depth 0.4.
        sprite(opaque, quad(-0.5f, 0.5f, -0.2f, 1.0f, 1.0f));
        sprite(opaque, quad(-0.5f, -0.5f, -0.2f, 1.0f, 1.0f));
        // At depth 0.45, after the run: a sprite and a mesh on the right.
        sprite(half, quad(0.5f, -0.5f, -0.1f, 1.0f, 1.0f));
        mesh(quad(0.5f, 0.5f, -0.1f, 1.0f, 1.0f));
        if (behind) {
            // At depth 0.75, over the whole window: hidden by the cleared depth.
            mesh(quad(0.0f, 0.0f, 0.5f, 2.0f, 2.0f));
            sprite(half, quad(0.0f, 0.0f, 0.5f, 2.0f, 2.0f));
        }
        queue.Flush();
        queue.Reset();
        FrameBuffer read(renderer);
        std::vector<Pixel> pixels;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) pixels.push_back(read.At(x, y));
        return pixels;
    };

    const std::vector<Pixel> without = frame(false);
    ASSERT_GT(queue.GetOpaqueRunCount(), 0);
    // The nearer sprite and mesh show on the right, the run on the left.
    EXPECT_NE(without[static_cast<size_t>(H / 4 * W + 3 * W / 4)], Background);
    EXPECT_NE(without[static_cast<size_t>(3 * H / 4 * W + 3 * W / 4)], Background);
    EXPECT_NE(without[static_cast<size_t>(H / 4 * W + W / 4)], Background);
    const std::vector<Pixel> with = frame(true);
    int differing = 0;
    for (size_t i = 0; i < with.size(); ++i) differing += with[i] != without[i];
    EXPECT_EQ(differing, 0) << "pixels the entries behind the cleared depth reached";
}

}  // namespace
