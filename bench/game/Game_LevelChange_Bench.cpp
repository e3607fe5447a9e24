// One level change of the real game, per level index: the old level's
// teardown (objects ended and detached, engines cleared, collision actors
// deleted), the 89 collision actors rebuilt, the level's skeleton and its
// three layer builders with every object and static collision file. Goal:
// well under 100 ms for each level. Needs a display (run under Xvfb) and
// the generated resources beside the program.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/levels/MyGame_MyGame.h"
#include "game/levels/MyGame_MyLevelFactory.h"
#include "renderer/Renderer_PictureCache.h"

namespace {

// One game for every run: a program has one game at a time.
MyGame* TheGame() {
    static Core::SmartPointer<MyGame> game;
    if (!game && std::getenv("DISPLAY")) {
        game = new MyGame(new MyLevelFactory(), Engine::ApplicationSettings{320, 240, 60, 0, false, false}, 1);
        game->UpdateFrame();
    }
    return game.Get();
}

void LevelChange(benchmark::State& state) {
    MyGame* game = TheGame();
    if (!game) {
        state.SkipWithError("no display");
        return;
    }
    const auto index = static_cast<uint32_t>(state.range(0));
    game->GoToLevel(index);
    game->ChangeLevel();
    for (auto _ : state) {
        game->GoToLevel(index);
        game->ChangeLevel();
    }
    state.SetLabel(MyLevelFactory::GetLevelName(index));
    state.counters["cacheMiB"] = double(Renderer::PictureCache::GetGlobal().GetByteCount()) / double(1 << 20);
}
BENCHMARK(LevelChange)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

// The same change with the picture cache emptied first: every picture decoded
// and resampled, as on a level's first visit.
void LevelChangeCold(benchmark::State& state) {
    MyGame* game = TheGame();
    if (!game) {
        state.SkipWithError("no display");
        return;
    }
    const auto index = static_cast<uint32_t>(state.range(0));
    game->GoToLevel(index);
    game->ChangeLevel();
    for (auto _ : state) {
        state.PauseTiming();
        Renderer::PictureCache::GetGlobal().Clear();
        state.ResumeTiming();
        game->GoToLevel(index);
        game->ChangeLevel();
    }
    state.SetLabel(MyLevelFactory::GetLevelName(index));
}
BENCHMARK(LevelChangeCold)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace
