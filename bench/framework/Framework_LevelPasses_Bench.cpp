// The level's per-frame passes (layer update, post update, late update and
// transforms) over 3 layers of plain game objects. Goal: under 1 ms a frame
// for 3 x 1,000 objects. The second argument 0 leaves the transform pass
// out, to show what the passes cost without it.

#include <benchmark/benchmark.h>

#include "app/Engine_EngineMain.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"

// No main loop runs here.
Core::SmartPointer<Engine::Application> CreateGame() { return {}; }

namespace {

void LevelPasses(benchmark::State& state) {
    const int64_t perLayer = state.range(0);
    Core::SmartPointer<Brimwork::Level> level(new Brimwork::Level());
    for (int layerIndex = 0; layerIndex < 3; ++layerIndex) {
        auto* layer = new Brimwork::Layer(static_cast<float>(layerIndex));
        level->AddLayer(layer);
        for (int64_t i = 0; i < perLayer; ++i) layer->AddGameObject(new Brimwork::GameObject());
    }
    level->UpdateLayers(0.016f);  // every object joins: the timed frames are steady ones
    for (auto _ : state) {
        level->UpdateLayers(0.016f);
        level->PostUpdateLayers(0.016f);
        level->LateUpdateLayers(0.016f);
        if (state.range(1)) level->UpdateTransforms();
    }
    state.SetItemsProcessed(state.iterations() * perLayer * 3);
    state.counters["objects"] = static_cast<double>(perLayer * 3);
    level->Unload();
}
BENCHMARK(LevelPasses)->Args({1000, 1})->Args({10000, 1})->Args({1000, 0})->Unit(benchmark::kMicrosecond);

}  // namespace
