// Game objects with bodies resting on a floor read from a static collision
// file: per frame the physics step, the collision pass, the contact builder
// and the post-collision step, as the game's frame runs them. Goal: under
// 4 ms a frame for 500 bodies. Each object is the level builders' kind of
// sprite collision (a 16 x 16 box of four segments, thickness 4) under
// gravity at the game's scale; neighbours stand 8 units apart, so only the
// floor holds them. The second argument picks the game's contact hook: 0 the
// default (restitution 0.3, a small bounce each frame), 1 hard contacts
// (restitution 0, fully at rest); the third is the solver's accuracy (the
// engine's default 75; the game sets 150). Counters split the frame into its
// passes, and give the contact builder's own share of the post-collision
// step.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Engine_ApplicationSettings.h"
#include "app/Engine_EngineMain.h"
#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_KivRect.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_PhysicsEngine.h"
#include "support/TestSupport_Collision.h"

// No main loop runs here.
Core::SmartPointer<Engine::Application> CreateGame() { return {}; }

namespace {

using Math::Vector2D;

constexpr float kStep = 1.0f / 60.0f;
constexpr float kSpacing = 24.0f;  // box width 16 plus a gap of 8

// The contact builder's time, measured around the game's own builder.
double g_builderSeconds = 0.0;
void TimedBuildContacts(Physics2D::PhysicsEngine* engine, void* data) {
    const auto start = std::chrono::steady_clock::now();
    Brimwork::Game::BuildContacts(engine, data);
    g_builderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class BenchGame : public Brimwork::Game {
public:
    BenchGame() : Game(nullptr, Engine::ApplicationSettings{64, 64, 60, 0, false, false}, 0) {}
    bool OnSpriteContact(Brimwork::GameObject*, Brimwork::GameObject*, float& restitution, float&) override {
        if (hard) restitution = 0.0f;
        return true;
    }
    bool hard = false;
};

// The floor's file: one segment per 256 units, as an editor would cut a long
// floor, all facing up.
std::string WriteFloor(float width) {
    const std::string path = (std::filesystem::temp_directory_path() / "pyrdon_bench_floor.txt").string();
    const int pieces = static_cast<int>(width / 256.0f) + 1;
    std::string text = "Segments " + std::to_string(pieces) + "\n";
    for (int i = 0; i < pieces; ++i)
        text += std::to_string(i * 256 - 128) + ",0," + std::to_string(i * 256 + 128) + ",0,0,0\n";
    text += "Circles 0\n";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return path;
}

void RestingBodies(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Core::SmartPointer<BenchGame> game(new BenchGame());
    game->hard = state.range(1) != 0;
    Physics2D::PhysicsEngine* physics = game->GetPhysicsEngine();
    Collision2D::CollisionEngine* collision = game->GetCollisionEngine();
    physics->SetScale(15.0f);
    physics->SetAccuracy(static_cast<uint32_t>(state.range(2)));
    physics->SetContactListUpdate(&TimedBuildContacts);

    const float width = static_cast<float>(count) * kSpacing + 256.0f;
    Core::SmartPointer<Brimwork::Layer> layer(new Brimwork::Layer(0.0f));
    layer->SetCollisionPartition(Vector2D(-256, -128), static_cast<int32_t>(width) + 512, 512, 64);
    const std::string floor = WriteFloor(width);
    layer->ReadStaticCollisionFile(Core::String(floor));
    std::remove(floor.c_str());

    Collision2D::CollisionActor* actor = TestSupport::BoxActor();
    game->AddCollisionAssets(actor);
    std::vector<Core::SmartPointer<Brimwork::GameObject>> boxes;
    for (int i = 0; i < count; ++i) {
        Core::SmartPointer<Brimwork::GameObject> box(new Brimwork::GameObject());
        box->SetPositionXY(static_cast<float>(i) * kSpacing, 8.0f);
        auto* dynamic = new Collision2D::DynamicObject();
        dynamic->AttachCollisionActor(actor, 0, 0);
        dynamic->SetCollisionType(Collision2D::COLLISION_TYPE_GEOMETRY);
        dynamic->SetCollisionThickness(4.0f);
        dynamic->SetCanCollid(0u, true);
        box->AddCollision(dynamic, layer->GetCollisionId());
        dynamic->ResetOldState();
        box->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 0.0f, Vector2D()), 0);
        box->AddForce(new Physics2D::GravityForce(Vector2D(0, -1), 9.8f));
        boxes.push_back(box);
    }
    auto frame = [&] {
        physics->Update(kStep);
        collision->Update(kStep);
        physics->PostCollisionUpdate(kStep);
    };
    for (int i = 0; i < 120; ++i) frame();  // settled: the timed frames are steady ones

    using Clock = std::chrono::steady_clock;
    double seconds[3] = {0, 0, 0};
    auto timed = [&](int part, auto&& run) {
        const Clock::time_point start = Clock::now();
        run();
        seconds[part] += std::chrono::duration<double>(Clock::now() - start).count();
    };
    g_builderSeconds = 0.0;
    for (auto _ : state) {
        timed(0, [&] { physics->Update(kStep); });
        timed(1, [&] { collision->Update(kStep); });
        timed(2, [&] { physics->PostCollisionUpdate(kStep); });
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["physics_ms"] = seconds[0] / frames * 1e3;
    state.counters["collision_ms"] = seconds[1] / frames * 1e3;
    state.counters["post_collision_ms"] = seconds[2] / frames * 1e3;
    state.counters["builder_ms"] = g_builderSeconds / frames * 1e3;

    size_t contacts = physics->GetContacts().size();
    float lowest = 1e9f, highest = -1e9f;
    for (const auto& box : boxes) {
        lowest = std::min(lowest, box->GetPositionY());
        highest = std::max(highest, box->GetPositionY());
    }
    state.counters["bodies"] = count;
    state.counters["contacts"] = static_cast<double>(contacts);
    state.counters["y_min"] = lowest;
    state.counters["y_max"] = highest;

    for (const auto& box : boxes) {
        box->RemovePhysicalProperties();
        box->RemoveCollision();
    }
    boxes.clear();
    layer.Release();
    physics->SetScale(1.0f);
    game->Shutdown();
}
BENCHMARK(RestingBodies)
    ->Args({100, 0, 75})
    ->Args({500, 0, 75})
    ->Args({100, 1, 75})
    ->Args({500, 1, 75})
    ->Args({500, 0, 150})
    ->Unit(benchmark::kMillisecond);

}  // namespace
