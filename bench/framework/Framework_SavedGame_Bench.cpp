// A saved game of a level of 1,000 sprites, each with a geometry collision
// object on a shared collision actor and every other one with a rigid body:
// the whole game state written to memory (Save) and read back into a
// cleared world (ClearWorld, then the load, as a load request runs it).
// Goal: under 50 ms each. The game's window runs on SDL's offscreen driver;
// the sprites' pictures need no texture there.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/Engine_ApplicationSettings.h"
#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_DynamicObject.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_LevelFactory.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_SpriteAnimation.h"

namespace {

class SpriteFactory : public Brimwork::LevelFactory {
public:
    explicit SpriteFactory(int32_t sprites) : m_sprites(sprites) {}
    uint32_t GetLevelCount() override { return 1; }
    Brimwork::Level* CreateLevel(uint32_t) override {
        Brimwork::Game* game = Brimwork::Game::GetInstance();
        auto* actor = new Collision2D::CollisionActor();
        auto* animation = new Collision2D::CollisionAnimation();
        auto* frame = new Collision2D::CollisionFrame();
        frame->SetBoundingRectangle(Collision2D::KivRect(8.0f, -8.0f, 8.0f, -8.0f), true);
        frame->AddCircle(Math::Vector2D(0.0f, 0.0f), 6.0f, 1, true);
        animation->AddCollisionFrame(frame);
        actor->AddCollisionAnimation(animation);
        game->AddCollisionAssets(actor);

        auto* level = new Brimwork::Level();
        level->SetName("sprites");
        auto* layer = new Brimwork::Layer(0.0f);
        level->AddLayer(layer);
        Core::SmartPointer<Brimwork::SpriteAnimation> walk(
            new Brimwork::SpriteAnimation(Core::String("\\Resources\\Animations\\walk.png"), 4, 2, {0.1f}));
        walk->SetAnimationName("walk");
        std::vector<Brimwork::SpriteAnimation*> animations{walk.Get()};
        for (int32_t i = 0; i < m_sprites; ++i) {
            auto* sprite = new Brimwork::Sprite(animations);
            sprite->SetName(i % 2 ? "robot" : "bird");
            sprite->SetPositionXY(static_cast<float>(i % 40) * 30.0f, static_cast<float>(i / 40) * 30.0f);
            auto* dynamic = new Collision2D::DynamicObject();
            dynamic->AttachCollisionActor(actor, 0, 0);
            dynamic->SetCollisionType(Collision2D::COLLISION_TYPE_GEOMETRY);
            sprite->SetCollisionActorIndex(0);
            sprite->AddCollision(dynamic, layer->GetCollisionId());
            if (i % 2 == 0)
                sprite->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 1.0f, Math::Vector2D()), 0);
            layer->AddGameObject(sprite);
        }
        layer->AddGameObject(new Brimwork::Camera());
        return level;
    }

private:
    int32_t m_sprites;
};

struct World {
    explicit World(int32_t sprites) {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        game = new Brimwork::Game(new SpriteFactory(sprites), Engine::ApplicationSettings{64, 64, 60, 0, false, false}, 0);
        game->UpdateFrame();  // builds the level
        game->GetCurrentLevel()->UpdateLayers(0.016f);  // the sprites join
    }
    ~World() { game->Shutdown(); }
    Core::SmartPointer<Brimwork::Game> game;
};

void SaveGame(benchmark::State& state) {
    World world(static_cast<int32_t>(state.range(0)));
    int64_t bytes = 0;
    for (auto _ : state) {
        Core::MemoryFile file;
        world.game->Save(file);
        bytes = file.GetBuffer().GetSize();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(SaveGame)->Arg(1000)->Unit(benchmark::kMillisecond);

void LoadGame(benchmark::State& state) {
    World world(static_cast<int32_t>(state.range(0)));
    Core::MemoryFile saved;
    world.game->Save(saved);
    // The second argument 0 leaves the teardown of the world before out of
    // the timing.
    const bool withClear = state.range(1) != 0;
    for (auto _ : state) {
        Core::MemoryFile file(saved.GetBuffer().GetData(), saved.GetBuffer().GetSize());
        if (!withClear) state.PauseTiming();
        world.game->ClearWorld();
        if (!withClear) state.ResumeTiming();
        if (!world.game->LoadSavedGame(file)) state.SkipWithError("the saved game did not load");
    }
    state.counters["bytes"] = static_cast<double>(saved.GetBuffer().GetSize());
}
BENCHMARK(LoadGame)->Args({1000, 1})->Args({1000, 0})->Unit(benchmark::kMillisecond);

}  // namespace
