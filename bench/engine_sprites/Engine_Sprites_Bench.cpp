// Cost of drawing N animated sprites per frame through the scene graph: the
// update of the tree (frame stepping), one viewport pass (culling, entries,
// the render queue's sort and draw calls) and the present, on the OpenGL
// device; and the engine's share alone (update, culling, submission). Run
// under xvfb-run; without a display it reports nothing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Engine_EngineMain.h"
#include "app/Engine_RenderingApplication.h"
#include "engine/Engine_Camera.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_Sprite.h"
#include "engine/Engine_TransformationGroup.h"
#include "engine/Engine_Viewport.h"
#include "os/OS_Image.h"
#include "os/OS_Window.h"
#include "renderer/Internal_TextureOGL.h"

namespace {

using Core::SmartPointer;

constexpr int32_t Width = 640;
constexpr int32_t Height = 480;

// A 4 x 1 sheet of 16 x 16 frames, one shade each.
std::string WriteSheet(const std::string& folder) {
    OS::Image image;
    image.width = 64;
    image.height = 16;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t shade = static_cast<uint8_t>(60 * (x / 16) + 60);
            image.pixels.insert(image.pixels.end(), {shade, static_cast<uint8_t>(255 - shade), 128, 255});
        }
    const std::string path = folder + "/sheet.png";
    OS::WriteImageFile(path, image, OS::ImageFileKind::PNG);
    return path;
}

// With drawOnDevice the whole frame (update, viewport pass, present);
// without it only the engine's side: update, culling and submission of the
// entries, which the queue then drops.
void RunSprites(benchmark::State& state, bool drawOnDevice) {
    if (!OS::InitializeVideo()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    const int64_t count = state.range(0);
    char pattern[] = "/tmp/pyrdon-sprite-bench-XXXXXX";
    const char* folder = ::mkdtemp(pattern);
    if (!folder) {
        state.SkipWithError("no scratch folder");
        return;
    }
    {
        const Engine::ApplicationSettings settings{Width, Height, 60, 0, false, false};
        SmartPointer<Engine::RenderingApplication> app(CORE_NEW Engine::RenderingApplication(settings));
        app->LockFrameRate(false);
        Renderer::IRenderer* renderer = app->GetRenderer();

        SmartPointer<Renderer::ITexture> texture = Renderer::TextureOGL::Create(WriteSheet(folder).c_str(), true);
        std::vector<Engine::SpriteFrame> frames;
        for (int32_t i = 0; i < 4; ++i) frames.push_back(Engine::SpriteFrame{i, 0, 0.05f});
        SmartPointer<Engine::SpriteAnimation> animation(CORE_NEW Engine::SpriteAnimation(texture, 16, 16, frames));

        SmartPointer<Engine::SceneGraph> root(CORE_NEW Engine::SceneGraph(renderer));
        SmartPointer<Engine::TransformationGroup> eye(CORE_NEW Engine::TransformationGroup());
        // One unit per pixel at z = 0.
        const float distance = static_cast<float>(Height / (2.0 * std::tan(M_PI / 8.0)));
        eye->SetLocalMatrix(Math::Matrix4x4::Translation(0.0f, 0.0f, distance));
        SmartPointer<Engine::Camera> camera(CORE_NEW Engine::Camera(45.0f, 1.0f, 10000.0f));
        eye->AddChild(camera);
        root->AddChild(eye);
        SmartPointer<Engine::Viewport> viewport(CORE_NEW Engine::Viewport(0, 0, Width, Height, 0));

        // A grid over the window; a tenth of the sprites stand outside the
        // view, as off-screen objects of a level do.
        const int64_t columns = 100;
        for (int64_t i = 0; i < count; ++i) {
            SmartPointer<Engine::TransformationGroup> holder(CORE_NEW Engine::TransformationGroup());
            const float x = static_cast<float>(i % columns) * 6.0f - 300.0f;
            const float y = static_cast<float>((i / columns) % 80) * 6.0f - 240.0f;
            const bool outside = i % 10 == 9;
            holder->SetLocalMatrix(Math::Matrix4x4::Translation(outside ? x + 5000.0f : x, y, 0.0f));
            SmartPointer<Engine::Sprite> sprite(CORE_NEW Engine::Sprite(Engine::Sprite::AnimationList{animation}));
            sprite->SetCurrentFrameIndex(static_cast<int32_t>(i % 4), false);
            sprite->Play(true);
            holder->AddChild(sprite);
            root->AddChild(holder);
        }

        root->SetRenderPassCount(1);
        root->SetRenderPassIndex(0);
        root->Render(camera, viewport);  // the camera's view volume for the culling
        for (auto _ : state) {
            root->UpdateScene(1.0f / 60.0f);
            if (drawOnDevice) {
                root->Render(camera, viewport);
                renderer->Present();
            } else {
                root->DrawTree();
                root->GetRenderQueue().Reset();
            }
        }
        state.counters["sprites"] = static_cast<double>(count);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void DrawSprites(benchmark::State& state) { RunSprites(state, true); }
void SubmitSprites(benchmark::State& state) { RunSprites(state, false); }

BENCHMARK(DrawSprites)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(SubmitSprites)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// The engine's entry asks for the game; the benchmark never enters it.
Core::SmartPointer<Engine::Application> CreateGame() { return Core::SmartPointer<Engine::Application>(); }
