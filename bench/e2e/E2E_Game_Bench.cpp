// The game as a player meets it, timed: from CreateGame to the first
// presented frame of the title menu (goal under 0.3 s); a level change from
// the title menu into the play level and from the play level to the win
// screen, each the frame that carries it out (goal under 100 ms); the whole
// frame of the play level on custom3 (goal under 5 ms), of which the
// objects' update, the physics step, the collision pass and the physics
// post-collision step (goal under 0.5 ms together), the two physics steps
// among them on their own, and the CPU time of all the process's threads per
// frame (the software rasteriser's included). Frames run at the fixed
// frame time with the frame-rate cap and vertical sync off, so the cap's
// wait is not measured. Needs a display (Xvfb with llvmpipe) and the
// generated resources beside the program.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/Engine_EngineMain.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/levels/MyGame_MyLevelFactory.h"
#include "renderer/Renderer_PictureCache.h"

namespace {

constexpr float FRAME_TIME = 1.0f / 60.0f;
constexpr uint32_t PLAY_LEVEL = 3;
constexpr uint32_t WIN_LEVEL = 4;
constexpr uint32_t MENU_LEVEL = 1;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// CPU time of every thread of the process, the rasteriser's included: on a
// shared machine it varies less than the wall time.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The game's main loop, once.
void MainLoopFrame(MyGame* game) {
    game->BeginFrame();
    game->UpdateFrame();
    game->EndFrame();
}

void Uncapped(MyGame* game) {
    game->LockFrameRate(false);
    game->SetVSync(false);
}

// One game for the level and frame benchmarks: a program has one game at a
// time.
class SharedGame {
public:
    static MyGame* Get() {
        static SharedGame shared;
        return shared.m_game;
    }

private:
    SharedGame() {
        if (!std::getenv("DISPLAY")) return;
        m_application = CreateGame();
        m_game = static_cast<MyGame*>(m_application.Get());
        Uncapped(m_game);
        m_game->UpdateFrame();
    }
    Core::SmartPointer<Engine::Application> m_application;
    MyGame* m_game = nullptr;
};

// Runs frames until the level is the one asked for and its loading time
// (2.5 s of the play level) has passed.
void Settle(MyGame* game, uint32_t level, const char* file, int frames) {
    if (file) game->currentLevelFile = file;
    game->GoToLevel(level);
    for (int i = 0; i < frames; ++i) game->UpdateWorld(FRAME_TIME);
}

void CreateGameToFirstFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display");
        return;
    }
    if (Brimwork::Game::GetInstance()) {
        // This benchmark makes its own games, before the shared one exists.
        state.SkipWithError("another game exists");
        return;
    }
    // A cold start unless asked otherwise: the process has seen no picture
    // yet, as when the player starts the game.
    const bool warm = state.range(0) != 0;
    for (auto _ : state) {
        if (!warm) Renderer::PictureCache::GetGlobal().Clear();
        const Clock::time_point start = Clock::now();
        Core::SmartPointer<Engine::Application> application = CreateGame();
        auto* game = static_cast<MyGame*>(application.Get());
        Uncapped(game);
        // The first iteration builds and starts the title menu; its frame
        // time is 0, so the second draws and presents the first picture.
        MainLoopFrame(game);
        MainLoopFrame(game);
        state.SetIterationTime(Seconds(start, Clock::now()));
        game->Shutdown();
        application.Release();
    }
}
// Argument 0: every picture decoded afresh; 1: the pictures kept by the
// picture cache from the game made before.
BENCHMARK(CreateGameToFirstFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The frame that carries out a pending change from one level to another:
// teardown, build, the level's start, the first update and the picture.
// Warm: the pictures were seen before and are kept by the picture cache (any
// later visit of a level); cold: the cache is emptied first, as on the first
// visit after start-up.
void LevelChange(benchmark::State& state, uint32_t from, uint32_t to, bool cold) {
    MyGame* game = SharedGame::Get();
    if (!game) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Settle(game, from, "custom1.txt", 3);
        game->GoToLevel(to);
        if (cold) Renderer::PictureCache::GetGlobal().Clear();
        state.ResumeTiming();
        game->UpdateWorld(FRAME_TIME);
        game->EndFrame();
    }
    state.SetLabel(std::string(MyLevelFactory::GetLevelName(from)) + " > " + MyLevelFactory::GetLevelName(to) +
                   (cold ? " (cold)" : ""));
    state.counters["cacheMiB"] = double(Renderer::PictureCache::GetGlobal().GetByteCount()) / double(1 << 20);
}
BENCHMARK_CAPTURE(LevelChange, MenuToPlayLevel, MENU_LEVEL, PLAY_LEVEL, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(LevelChange, PlayLevelToWin, PLAY_LEVEL, WIN_LEVEL, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(LevelChange, MenuToPlayLevelCold, MENU_LEVEL, PLAY_LEVEL, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(LevelChange, PlayLevelToWinCold, PLAY_LEVEL, WIN_LEVEL, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The frame's steps from the level pass to the physics post-collision step,
// timed through the game's step observer, and of them the two physics steps.
struct StepClock {
    static inline Clock::time_point began;
    static inline Clock::time_point physicsBegan;
    static inline double total = 0.0;
    static inline double physics = 0.0;
    static inline bool inside = false;
    static inline bool inPhysics = false;
    static void Observe(const char* step, float) {
        const Clock::time_point now = Clock::now();
        if (inPhysics) {
            physics += Seconds(physicsBegan, now);
            inPhysics = false;
        }
        if (std::strncmp(step, "PhysicsEngine::", 15) == 0) {
            physicsBegan = now;
            inPhysics = true;
        }
        if (std::strcmp(step, "Level::UpdateLayers") == 0) {
            began = now;
            inside = true;
        } else if (inside && std::strcmp(step, "KivNet::Update") == 0) {
            total += Seconds(began, now);
            inside = false;
        }
    }
};

void PlayLevelFrame(benchmark::State& state) {
    MyGame* game = SharedGame::Get();
    if (!game) {
        state.SkipWithError("no display");
        return;
    }
    // Past the 2.5 s of loading, the agent placed on the map.
    Settle(game, PLAY_LEVEL, "custom3.txt", 200);
    StepClock::total = 0.0;
    StepClock::physics = 0.0;
    Brimwork::Game::SetStepObserver(&StepClock::Observe);
    const double processStart = ProcessSeconds();
    for (auto _ : state) {
        game->BeginFrame();
        game->UpdateWorld(FRAME_TIME);
        game->EndFrame();
    }
    const double processTime = ProcessSeconds() - processStart;
    Brimwork::Game::SetStepObserver(nullptr);
    state.counters["all_threads_cpu_ms"] =
        benchmark::Counter(processTime * 1000.0 / static_cast<double>(state.iterations()));
    state.counters["update_collision_physics_ms"] =
        benchmark::Counter(StepClock::total * 1000.0 / static_cast<double>(state.iterations()));
    state.counters["of_which_physics_ms"] =
        benchmark::Counter(StepClock::physics * 1000.0 / static_cast<double>(state.iterations()));
    state.SetLabel(game->currentLevelFile.c_str());
}
BENCHMARK(PlayLevelFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
