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

// The change to the level of the state's index, timed after one change that
// builds it first. Cold: the picture cache is emptied before each change.
void ChangeLevels(benchmark::State& state, bool cold) {
    MyGame* game = TheGame();
    if (!game) {
        state.SkipWithError("no display");
        return;
    }
    const auto index = static_cast<uint32_t>(state.range(0));
    game->GoToLevel(index);
    game->ChangeLevel();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            Renderer::PictureCache::GetGlobal().Clear();
            state.ResumeTiming();
        }
        game->GoToLevel(index);
        game->ChangeLevel();
    }
    state.SetLabel(MyLevelFactory::GetLevelName(index));
    state.counters["cacheMiB"] = double(Renderer::PictureCache::GetGlobal().GetByteCount()) / double(1 << 20);
}

// A level seen before: its pictures are kept by the picture cache.
void LevelChange(benchmark::State& state) { ChangeLevels(state, false); }
BENCHMARK(LevelChange)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

// A level's first visit: every picture decoded and resampled.
void LevelChangeCold(benchmark::State& state) { ChangeLevels(state, true); }
BENCHMARK(LevelChangeCold)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace
