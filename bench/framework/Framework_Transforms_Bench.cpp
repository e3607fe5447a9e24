// The frame's transform pass over one layer of N game objects, a third of
// them in mount chains of three (A carries B carries C). Goal: under 2 ms for
// 10,000 objects. The second argument 1 also moves and turns every chain's
// first support before the pass, as moving platforms do each frame, so the
// chains carry their mounts.

#include <benchmark/benchmark.h>

#include <vector>

#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"

namespace {

void TransformPass(benchmark::State& state) {
    const int64_t count = state.range(0);
    const bool moveSupports = state.range(1) != 0;
    Core::SmartPointer<Brimwork::Level> level(new Brimwork::Level());
    auto* layer = new Brimwork::Layer(0.0f);
    level->AddLayer(layer);
    std::vector<Brimwork::GameObject*> supports;
    for (int64_t i = 0; i + 2 < count; i += 3) {
        Brimwork::GameObject* triple[3];
        for (int k = 0; k < 3; ++k) {
            triple[k] = new Brimwork::GameObject();
            triple[k]->SetPositionXY(static_cast<float>(i + k), static_cast<float>(k));
            triple[k]->SetCenter(Math::Vector2D(1.0f, 2.0f));
            triple[k]->SetScale(1.5f, 0.5f);
            layer->AddGameObject(triple[k]);
        }
        // One triple in three is a chain.
        if ((i / 3) % 3 == 0) {
            triple[0]->Mount(triple[1]);
            triple[1]->Mount(triple[2]);
            supports.push_back(triple[0]);
        }
    }
    for (int64_t i = count - count % 3; i < count; ++i) layer->AddGameObject(new Brimwork::GameObject());
    level->UpdateLayers(0.016f);  // every object joins
    float angle = 0.0f;
    for (auto _ : state) {
        if (moveSupports) {
            angle += 1.0f;
            for (Brimwork::GameObject* support : supports) {
                support->SetPositionX(support->GetPositionX() + 0.5f);
                support->SetRotationAngle(angle);
            }
        }
        level->UpdateTransforms();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["objects"] = static_cast<double>(count);
    state.counters["chains"] = static_cast<double>(supports.size());
    level->Unload();
}
BENCHMARK(TransformPass)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
