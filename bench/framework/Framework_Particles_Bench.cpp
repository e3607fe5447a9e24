// UpdateInternal of particle systems, the per-frame work of every effect:
// 100 systems of 60 particles (a busy level) and one system of 10,000 (the
// goal: under 1 ms a frame). Every particle is alive and recycled at the
// rate that keeps the pool full, so each update emits, ages, moves, kills
// and refreshes as many particles as it can. Textures need a GL context, so
// a small window is opened; run under xvfb-run -a -s "-screen 0 1280x720x24".
// Without a display it reports nothing.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "app/Engine_RenderingApplication.h"
#include "framework/Brimwork_ParticleEmitter.h"
#include "framework/Brimwork_ParticleSystem.h"

namespace {

// One window for the whole program, made on first need.
Engine::RenderingApplication* Window() {
    static Core::SmartPointer<Engine::RenderingApplication> app = [] {
        Core::SmartPointer<Engine::RenderingApplication> made;
        if (std::getenv("DISPLAY"))
            made = CORE_NEW Engine::RenderingApplication(Engine::ApplicationSettings{64, 64, 60, 0, false, false});
        return made;
    }();
    return app.Get();
}

Core::SmartPointer<Brimwork::ParticleSystem> MakeSystem(uint32_t count) {
    Core::SmartPointer<Brimwork::ParticleSystem> system(
        CORE_NEW Brimwork::ParticleSystem("\\bench\\particle.png", count, 256.0f, Math::Vector2D(0.0f, -50.0f)));
    system->SetEmitter(CORE_NEW Brimwork::PointEmitter(Math::Vector2D(0.0f, 0.0f), 25.0f, 150.0f));
    // Life 0.5 to 1 s and a rate that refills the pool within a second.
    system->SetParticleLifeTime(0.5f, 1.0f);
    system->SetEmissionRate(static_cast<float>(count) * 1.5f, static_cast<float>(count) * 1.5f);
    system->SetParticleSpeed(20.0f, 60.0f);
    system->SetParticleStartingColor(Math::Color(1.0f, 0.5f, 0.0f, 1.0f), Math::Color(1.0f, 1.0f, 0.2f, 1.0f));
    system->SetParticleEndingColor(Math::Color(0.2f, 0.2f, 0.2f, 0.0f), Math::Color(0.3f, 0.3f, 0.3f, 0.0f));
    system->SetParticleEndingScale(Math::Vector2D(2.0f, 2.0f), Math::Vector2D(3.0f, 3.0f));
    system->SetUseLocalCoordinates(false);
    system->WarmUp(1.0f);
    return system;
}

void ParticleUpdate(benchmark::State& state) {
    if (!Window()) {
        state.SkipWithError("no display");
        return;
    }
    const int64_t systems = state.range(0);
    const auto particles = static_cast<uint32_t>(state.range(1));
    std::vector<Core::SmartPointer<Brimwork::ParticleSystem>> list;
    for (int64_t i = 0; i < systems; ++i) list.push_back(MakeSystem(particles));
    float x = 0.0f;
    for (auto _ : state) {
        x += 0.5f;
        for (auto& system : list) {
            system->SetPositionX(x);
            system->UpdateInternal(1.0f / 60.0f);
        }
    }
    state.SetItemsProcessed(state.iterations() * systems * particles);
    state.counters["particles"] = static_cast<double>(systems * particles);
}
BENCHMARK(ParticleUpdate)->Args({100, 60})->Args({1, 10000})->Unit(benchmark::kMicrosecond);

}  // namespace
