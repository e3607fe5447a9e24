// A busy play level, frame by frame: 20 robots, 20 birds and 20 flare traps
// of the play level's prototypes around the player, with every shot they
// fire, at dt = 1/60. "EnemiesWorldStep" times what the world costs a frame
// (the objects' updates, physics, collision, the physics' contact pass, the
// transforms and the scene graph's update, which steps the animations and
// places the view the shots test themselves against); "EnemiesWholeFrame"
// adds clearing and drawing under Mesa for comparison. Goal for the world step: well under the frame's
// 16.7 ms, a few milliseconds at most. Needs a display (run under Xvfb).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "collision/Collision_CollisionEngine.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "engine/Engine_SceneGraph.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/levels/MyGame_MyLevelFactory.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Spawn.h"
#include "physics/Physics_PhysicsEngine.h"

namespace {

constexpr float DT = 1.0f / 60.0f;
constexpr int ENEMIES_OF_EACH_KIND = 20;
const Math::Vector2D PLAYER(640.0f, 400.0f);

// One game for every run, on the play level with its enemies placed and
// running for two seconds, so that shots are under way.
MyGame* BusyLevel() {
    static Core::SmartPointer<MyGame> game;
    if (game || !std::getenv("DISPLAY")) return game.Get();
    game = new MyGame(new MyLevelFactory(), Engine::ApplicationSettings{320, 240, 60, 0, false, false},
                      MyGame::PLAY_LEVEL_INDEX);
    game->UpdateFrame();
    game->levelActive = true;
    game->mapColumns = 40;
    game->mapRows = 20;
    Brimwork::Layer* layer = game->GetCurrentLevel()->GetLayer(1u);
    const auto place = [layer](const char* prototype, const char* name, float x, float y) {
        std::vector<Brimwork::GameObject*> found;
        layer->GetGameObjectsByName(prototype, found);
        if (found.empty()) return;
        GameSpawn::AddToLayer(GameSpawn::ClonePrototype(found.front(), name, Math::Vector2D(x, y)),
                              GameSpawn::PLAY_LAYER);
    };
    const char* const traps[] = {"flare", "flare1", "flare2", "flare3"};
    for (int i = 0; i < ENEMIES_OF_EACH_KIND; ++i) {
        const float x = 40.0f + 62.0f * static_cast<float>(i);
        place("robot", "robot", x, 400.0f);
        place("bird", "bird", x, 560.0f);
        place(traps[i % 4], traps[i % 4], x, 240.0f);
    }
    return game.Get();
}

// The player stands still and takes no harm, so that the level never
// ends under the shots it draws.
void KeepPlayerInPlace() {
    if (Agent* agent = GetObjectByName<Agent>("agent")) {
        agent->invulnerable = true;
        agent->SetOldPosition(PLAYER);
        agent->SetPosition(PLAYER);
        agent->SetVelocity(Math::Vector2D(0.0f, 0.0f));
    }
}

int32_t CountShots(MyGame* game) {
    std::vector<Brimwork::GameObject*> shots;
    game->GetCurrentLevel()->GetLayer(1u)->GetGameObjectsByName(GameSpawn::SHOT_NAME, shots);
    return static_cast<int32_t>(shots.size());
}

void WorldStep(MyGame* game) {
    KeepPlayerInPlace();
    Brimwork::Level* level = game->GetCurrentLevel();
    level->UpdateLayers(DT);
    level->PostUpdateLayers(DT);
    level->LateUpdateLayers(DT);
    game->GetPhysicsEngine()->Update(DT);
    game->GetCollisionEngine()->Update(DT);
    game->GetPhysicsEngine()->PostCollisionUpdate(DT);
    level->UpdateTransforms();
    game->GetSceneGraph()->UpdateScene(DT);
}

// Runs step a frame at a time on the busy level and counts the shots
// alive after each.
void RunFrames(benchmark::State& state, void (*step)(MyGame*)) {
    MyGame* game = BusyLevel();
    if (!game) {
        state.SkipWithError("no display");
        return;
    }
    for (int i = 0; i < 120; ++i) WorldStep(game);
    int64_t shots = 0;
    for (auto _ : state) {
        step(game);
        shots += CountShots(game);
    }
    if (game->GetCurrentLevelIndex() != MyGame::PLAY_LEVEL_INDEX) state.SkipWithError("the play level ended");
    state.counters["shots"] = benchmark::Counter(static_cast<double>(shots), benchmark::Counter::kAvgIterations);
}

void EnemiesWorldStep(benchmark::State& state) { RunFrames(state, &WorldStep); }
BENCHMARK(EnemiesWorldStep)->Unit(benchmark::kMicrosecond);

void EnemiesWholeFrame(benchmark::State& state) {
    RunFrames(state, [](MyGame* game) {
        KeepPlayerInPlace();
        game->UpdateWorld(DT);
    });
}
BENCHMARK(EnemiesWholeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
