// How close the rendering application's frame cap holds its rate: the mean,
// shortest and longest capped frame at 30, 60 and 120 frames per second with
// an empty update. Run under xvfb-run; without a display it reports nothing.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "app/Engine_EngineMain.h"
#include "app/Engine_RenderingApplication.h"
#include "core/Core_Timer.h"
#include "os/OS_Window.h"

namespace {

void FrameCap(benchmark::State& state) {
    if (!OS::InitializeVideo()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    const Engine::ApplicationSettings settings{320, 240, 60, 0, false, false};
    Core::SmartPointer<Engine::RenderingApplication> app(CORE_NEW Engine::RenderingApplication(settings));
    app->SetDesiredFrameRate(static_cast<double>(state.range(0)));
    app->LockFrameRate(true);
    double shortest = 1e9;
    double longest = 0.0;
    double total = 0.0;
    int64_t frames = 0;
    for (auto _ : state) {
        const double start = Core::GetMilliseconds();
        app->BeginFrame();
        app->EndFrame();
        const double length = Core::GetMilliseconds() - start;
        state.SetIterationTime(length / 1000.0);
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
        total += length;
        ++frames;
    }
    state.counters["target_ms"] = app->GetMillisecondsPerFrame();
    state.counters["mean_ms"] = frames ? total / static_cast<double>(frames) : 0.0;
    state.counters["shortest_ms"] = shortest;
    state.counters["longest_ms"] = longest;
    state.counters["overshoot_ms"] = frames ? total / static_cast<double>(frames) - app->GetMillisecondsPerFrame() : 0.0;
}

BENCHMARK(FrameCap)->Arg(30)->Arg(60)->Arg(120)->Iterations(120)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// The engine main is linked with the application but never runs here.
Core::SmartPointer<Engine::Application> CreateGame() { return Core::SmartPointer<Engine::Application>(); }
