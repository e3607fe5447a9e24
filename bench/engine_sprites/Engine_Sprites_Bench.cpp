// Cost of a frame of N rotated 64 x 64 textured sprites in a 1280 x 720
// window, vertical sync off and no frame cap: the workload the project's
// side-by-side comparison draws with another 2D framework. Sprite i (from 1)
// has its top-left corner at x = (i * 37) % 1216, y = (i * 53) % 656 (window
// pixels, y down), is turned by (i % 360) * 0.0174 radians about that corner
// (clockwise on screen, as y grows downwards) and is drawn in order 1..N; the
// texel (x, y) of the texture is (x/64, y/64, 0.5, 1).
//
// Each timed iteration is one whole frame: the update of the tree, one
// viewport pass (clear, culling, entries, the render queue's sort and draws)
// and the buffer swap. Warm-up frames run before the timing; wall time and the
// CPU time of the whole process (the software rasteriser's threads included)
// are reported per frame. The share case times the engine's side alone:
// update, culling, submission and the queue's preparation, with no draw call.
//
// Run under xvfb-run -a -s "-screen 0 1280x720x24"; without a display it
// reports nothing. SHOT=<file.png> writes the last frame of each drawing case
// (file name suffixed with the sprite count) for a look beside the other
// program's picture.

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

constexpr int32_t Width = 1280;
constexpr int32_t Height = 720;
constexpr int32_t Side = 64;

// The gradient picture; with shade set, a second, darker one (for the run
// that alternates textures).
std::string WriteTexture(const std::string& folder, bool shade) {
    OS::Image image;
    image.width = Side;
    image.height = Side;
    for (int32_t y = 0; y < Side; ++y) {
        for (int32_t x = 0; x < Side; ++x) {
            auto level = [](double v) { return static_cast<uint8_t>(v * 255.0 + 0.5); };
            const double scale = shade ? 0.5 : 1.0;
            image.pixels.insert(image.pixels.end(), {level(scale * x / Side), level(scale * y / Side), level(0.5), 255});
        }
    }
    const std::string path = folder + (shade ? "/shade.png" : "/gradient.png");
    OS::WriteImageFile(path, image, OS::ImageFileKind::PNG);
    return path;
}

// The holder's matrix: window pixels (y down) to world units (one per pixel,
// origin at the window's centre, y up), the sprite's corner at (x, y), the
// turn about it, and the sprite's centre half a side right of and below it.
Math::Matrix4x4 Placement(int64_t i) {
    const float x = static_cast<float>((i * 37) % (Width - Side));
    const float y = static_cast<float>((i * 53) % (Height - Side));
    const double radians = static_cast<double>(i % 360) * 0.0174;
    const float degrees = static_cast<float>(-radians * 180.0 / M_PI);
    const float half = static_cast<float>(Side) / 2.0f;
    return Math::Matrix4x4::Translation(x - Width / 2.0f, Height / 2.0f - y, 0.0f) *
           Math::Matrix4x4::RotationZ(degrees) * Math::Matrix4x4::Translation(half, -half, 0.0f);
}

void WriteShot(Renderer::IRenderer* renderer, const std::string& path) {
    std::vector<uint8_t> rgb;
    renderer->ReadFrameBuffer(rgb);
    const size_t stride = rgb.size() / Height;
    OS::Image image;
    image.width = Width;
    image.height = Height;
    for (int32_t row = Height - 1; row >= 0; --row) {
        for (int32_t x = 0; x < Width; ++x) {
            const uint8_t* p = &rgb[static_cast<size_t>(row) * stride + static_cast<size_t>(x) * 3];
            image.pixels.insert(image.pixels.end(), {p[0], p[1], p[2], 255});
        }
    }
    OS::WriteImageFile(path, image, OS::ImageFileKind::PNG);
}

enum class Mode { Frame, AlternatingFrame, EngineShare };

void RunSprites(benchmark::State& state, Mode mode) {
    if (!OS::InitializeVideo()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    const int64_t count = state.range(0);
    const int64_t warmUp = state.range(1);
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
        renderer->EnableVSync(false);

        const std::vector<Engine::SpriteFrame> frames{Engine::SpriteFrame{0, 0, 1.0f}};
        SmartPointer<Engine::SpriteAnimation> animations[2];
        for (int t = 0; t < 2; ++t) {
            SmartPointer<Renderer::ITexture> texture =
                Renderer::TextureOGL::Create(WriteTexture(folder, t == 1).c_str(), false);
            animations[t] = CORE_NEW Engine::SpriteAnimation(texture, Side, Side, frames);
        }

        SmartPointer<Engine::SceneGraph> root(CORE_NEW Engine::SceneGraph(renderer));
        SmartPointer<Engine::TransformationGroup> eye(CORE_NEW Engine::TransformationGroup());
        // One unit per pixel at z = 0.
        const float distance = static_cast<float>(Height / (2.0 * std::tan(M_PI / 8.0)));
        eye->SetLocalMatrix(Math::Matrix4x4::Translation(0.0f, 0.0f, distance));
        SmartPointer<Engine::Camera> camera(CORE_NEW Engine::Camera(45.0f, 1.0f, 10000.0f));
        eye->AddChild(camera);
        root->AddChild(eye);
        SmartPointer<Engine::Viewport> viewport(CORE_NEW Engine::Viewport(0, 0, Width, Height, 0));

        for (int64_t i = 1; i <= count; ++i) {
            SmartPointer<Engine::TransformationGroup> holder(CORE_NEW Engine::TransformationGroup());
            holder->SetLocalMatrix(Placement(i));
            const int t = mode == Mode::AlternatingFrame ? static_cast<int>(i % 2) : 0;
            SmartPointer<Engine::Sprite> sprite(CORE_NEW Engine::Sprite(Engine::Sprite::AnimationList{animations[t]}));
            holder->AddChild(sprite);
            root->AddChild(holder);
        }

        root->SetRenderPassCount(1);
        root->SetRenderPassIndex(0);
        Engine::RenderQueue& queue = root->GetRenderQueue();
        auto frame = [&]() {
            root->UpdateScene(1.0f / 60.0f);
            if (mode == Mode::EngineShare) {
                root->DrawTree();
                queue.Prepare();
                queue.Reset();
            } else {
                root->Render(camera, viewport);
                renderer->Present();
            }
        };
        root->Render(camera, viewport);  // the camera's view volume for the culling
        for (int64_t i = 0; i < warmUp; ++i) frame();
        for (auto _ : state) frame();
        state.counters["sprites"] = static_cast<double>(count);

        if (const char* shot = std::getenv("SHOT"); shot && mode == Mode::Frame) {
            root->UpdateScene(1.0f / 60.0f);
            root->Render(camera, viewport);
            WriteShot(renderer, std::string(shot) + "." + std::to_string(count) + ".png");
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void DrawSprites(benchmark::State& state) { RunSprites(state, Mode::Frame); }
void DrawAlternatingSprites(benchmark::State& state) { RunSprites(state, Mode::AlternatingFrame); }
void EngineShare(benchmark::State& state) { RunSprites(state, Mode::EngineShare); }

// Arguments: sprites, warm-up frames; the iterations are the timed frames.
#define PYRDON_FRAMES(fn, sprites, warm, frames)                                                             \
    BENCHMARK(fn)->Args({sprites, warm})->Iterations(frames)->UseRealTime()->MeasureProcessCPUTime()->Unit( \
        benchmark::kMillisecond)

PYRDON_FRAMES(DrawSprites, 100, 30, 300);
PYRDON_FRAMES(DrawSprites, 300, 30, 300);
PYRDON_FRAMES(DrawSprites, 1000, 30, 300);
PYRDON_FRAMES(DrawSprites, 10000, 10, 100);
PYRDON_FRAMES(EngineShare, 10000, 10, 100);
PYRDON_FRAMES(DrawAlternatingSprites, 1000, 30, 300);
PYRDON_FRAMES(DrawAlternatingSprites, 10000, 10, 100);

}  // namespace

// The engine's entry asks for the game; the benchmark never enters it.
Core::SmartPointer<Engine::Application> CreateGame() { return Core::SmartPointer<Engine::Application>(); }
