// A network client's replicated objects coming and going, as its network
// step applies what a host sends: N copies built from N object creations
// (BuildCopies: the creations and the layer update that starts the copies),
// and N copies replaced by a one-entry object list (ReplaceCopies: the list
// and the layer update that takes the N copies out of the layer and the
// scene graph). N = 6,554 and 65,536, a session's limit. Goal: linear, the
// larger N at most 12 x the smaller in each. The game's window runs on SDL's
// offscreen driver; the copies are sprites without pictures.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/Engine_ApplicationSettings.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_LevelFactory.h"
#include "framework/Brimwork_NetObjects.h"
#include "framework/Brimwork_NetworkFile.h"
#include "framework/Brimwork_Sprite.h"
#include "network/Brimwork_NetObjectID.h"
#include "support/TestSupport_ObjectEntry.h"

namespace {

using namespace Brimwork;

class TwoLayers : public LevelFactory {
public:
    uint32_t GetLevelCount() override { return 1; }
    Level* CreateLevel(uint32_t) override {
        auto* level = new Level();
        level->AddLayer(new Layer(0.0f));
        level->AddLayer(new Layer(1.0f));
        return level;
    }
};

// Appends the creation entry with that number.
void AppendEntry(TestSupport::ObjectEntry& entry, std::vector<uint8_t>& bytes, int32_t number) {
    const std::vector<uint8_t>& one = entry.Numbered(number);
    bytes.insert(bytes.end(), one.begin(), one.end());
}

struct Client {
    Client() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        game = new Game(new TwoLayers(), Engine::ApplicationSettings{64, 64, 60, 0, false, false}, 0);
        game->UpdateFrame();  // builds the level
        objects = game->GetNetObjects();
        layer = game->GetCurrentLevel()->GetLayer(1);
        base = new Sprite();
        objects->AddBaseNetObject(base.Get(), Core::String("box"));
    }
    ~Client() {
        base.Release();
        game->Shutdown();
    }
    // One creation message.
    bool Create(int32_t number) {
        std::vector<uint8_t> bytes;
        AppendEntry(entry, bytes, number);
        NetworkFile file(bytes.data(), static_cast<int32_t>(bytes.size()));
        return objects->ApplyObjectCreate(file);
    }
    // One object-list message of count entries numbered from first.
    bool List(int32_t first, int32_t count) {
        std::vector<uint8_t> bytes(4);
        std::memcpy(bytes.data(), &count, 4);
        for (int32_t i = 0; i < count; ++i) AppendEntry(entry, bytes, first + i);
        NetworkFile file(bytes.data(), static_cast<int32_t>(bytes.size()));
        return objects->ApplyObjectList(file);
    }
    // The layer's update: copies join or leave.
    void Settle() { layer->Update(1.0f / 60.0f); }

    Core::SmartPointer<Game> game;
    NetObjects* objects = nullptr;
    Layer* layer = nullptr;
    Core::SmartPointer<GameObject> base;
    TestSupport::ObjectEntry entry{"box"};
    int32_t number = 0;
};

void BuildCopies(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    Client client;
    for (auto _ : state) {
        state.PauseTiming();
        client.List(0, 0);  // the copies of the iteration before go
        client.Settle();
        state.ResumeTiming();
        for (int32_t i = 0; i < n; ++i) {
            if (!client.Create(++client.number)) state.SkipWithError("a creation was refused");
        }
        client.Settle();
    }
    if (client.layer->GetGameObjectsCount() != n) state.SkipWithError("the copies did not join");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BuildCopies)->Arg(6554)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(5);

void ReplaceCopies(benchmark::State& state) {
    const auto n = static_cast<int32_t>(state.range(0));
    Client client;
    for (auto _ : state) {
        state.PauseTiming();
        // A list of n entries builds the copies without a lookup per entry.
        client.List(client.number + 1, n);
        client.number += n;
        client.Settle();
        if (client.layer->GetGameObjectsCount() != n) state.SkipWithError("the copies did not join");
        state.ResumeTiming();
        client.List(++client.number, 1);
        client.Settle();
    }
    if (client.layer->GetGameObjectsCount() != 1) state.SkipWithError("the copies did not leave");
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ReplaceCopies)->Arg(6554)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
