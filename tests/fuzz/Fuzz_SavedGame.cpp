// Saved games: the input is read as the whole game state into a cleared
// world of a real game (window on SDL's offscreen driver). A state that
// loads runs a few frames of its level, collision and physics passes and is
// written out again; one that fails must leave the world cleared. The seeds
// are games written by the game's own Save.

#include "fuzz/Fuzz_Harness.h"

#include <cstdlib>
#include <string>

#include "app/Engine_ApplicationSettings.h"
#include "app/Engine_EngineMain.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_DynamicObject.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_LevelFactory.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_Sound.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "framework/Brimwork_Text.h"
#include "framework/Brimwork_Viewport.h"
#include "physics/Physics_PhysicsEngine.h"

// No main loop runs here.
Core::SmartPointer<Engine::Application> CreateGame() { return {}; }

namespace {

// One level: a layer of objects with bodies and collision objects, a camera
// through a viewport and one object still waiting to join.
class SeedFactory : public Brimwork::LevelFactory {
public:
    uint32_t GetLevelCount() override { return 1; }
    Brimwork::Level* CreateLevel(uint32_t) override {
        auto* level = new Brimwork::Level();
        level->SetName("seed");
        auto* layer = new Brimwork::Layer(0.0f);
        level->AddLayer(layer);
        for (int i = 0; i < objects; ++i) {
            auto* object = new Brimwork::GameObject();
            object->SetName(i % 2 ? "odd" : "even");
            object->SetPositionXY(20.0f * static_cast<float>(i), 10.0f);
            if (bodies) {
                object->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 1.0f, Math::Vector2D()), i % 4);
                object->SetVelocity(Math::Vector2D(1.0f, -0.5f * static_cast<float>(i)));
            }
            object->AddCollision(new Collision2D::DynamicObject(), static_cast<int32_t>(layer->GetCollisionId()));
            layer->AddGameObject(object);
        }
        if (kinds) {
            // The other kinds, with files that need not exist: their saved
            // blocks are what matters here.
            Core::SmartPointer<Brimwork::SpriteAnimation> walk(
                new Brimwork::SpriteAnimation(Core::String("\\Resources\\Animations\\walk.png"), 2, 2, {0.1f, 0.2f}));
            auto* sprite = new Brimwork::Sprite({walk.Get()});
            sprite->AddCollision(new Collision2D::DynamicObject(), static_cast<int32_t>(layer->GetCollisionId()));
            layer->AddGameObject(sprite);
            layer->AddGameObject(new Brimwork::Text(Core::String("seed"), Core::String("\\Resources\\Fonts\\f\\f")));
            layer->AddGameObject(new Brimwork::Sound(Core::String("missing.wav"), 0, 1.0f, true, 0.0f, false));
            layer->AddGameObject(new Brimwork::ParticleSystem(Core::String("\\Resources\\spark.png"), 8, 32.0f,
                                                              Math::Vector2D(0.0f, -1.0f)));
        }
        auto* camera = new Brimwork::Camera(60.0f);
        layer->AddGameObject(camera);
        auto* viewport = new Brimwork::Viewport(0, 0, 64, 64);
        viewport->SetCamera(camera);
        level->AddViewport(viewport);
        return level;
    }
    int objects = 0;
    bool bodies = false;
    bool kinds = false;
};

Brimwork::Game* g_game = nullptr;
SeedFactory* g_factory = nullptr;

void MakeGame() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_factory = new SeedFactory();
    g_game = new Brimwork::Game(g_factory, Engine::ApplicationSettings{64, 64, 60, 0, false, false}, 0);
    g_game->AddReference();  // held for the whole process
}

// The level's passes and both physics passes, without drawing.
void Step(Brimwork::Level& level) {
    level.UpdateLayers(0.016f);
    level.PostUpdateLayers(0.016f);
    level.LateUpdateLayers(0.016f);
    g_game->GetPhysicsEngine()->Update(0.016f);
    g_game->GetCollisionEngine()->Update(0.016f);
    g_game->GetPhysicsEngine()->PostCollisionUpdate(0.016f);
    level.UpdateTransforms();
}

}  // namespace

void FuzzInitialize() { MakeGame(); }

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    MakeGame();
    struct Shape {
        const char* name;
        int objects;
        bool bodies;
        int steps;
        bool kinds;
    };
    const Shape shapes[] = {{"empty-level", 0, false, 0, false}, {"objects", 3, false, 1, false},
                            {"bodies", 4, true, 3, false},       {"waiting", 2, true, 0, false},
                            {"kinds", 2, true, 2, true}};
    for (const Shape& shape : shapes) {
        g_factory->objects = shape.objects;
        g_factory->bodies = shape.bodies;
        g_factory->kinds = shape.kinds;
        g_game->GoToLevel(0);
        g_game->ChangeLevel();
        for (int i = 0; i < shape.steps; ++i) Step(*g_game->GetCurrentLevel());
        Core::MemoryFile file;
        g_game->Save(file);
        seeds.Add(shape.name, file);
    }
    g_game->ClearWorld();
    Core::MemoryFile none;
    g_game->Save(none);
    seeds.Add("no-level", none);
    for (const char* word : {"Brimwork::Level", "Brimwork::Layer", "Brimwork::GameObject", "Brimwork::Camera",
                             "Brimwork::Viewport", "Brimwork::Sprite", "Brimwork::Text", "Brimwork::Sound",
                             "Brimwork::ParticleSystem", "Physics2D::PhysicsEngine", "Physics2D::RigidBody"})
        seeds.AddWord(word);
}

void FuzzOne(const uint8_t* data, size_t size) {
    g_game->ClearWorld();
    Core::MemoryFile in(data, static_cast<int32_t>(size));
    if (!g_game->LoadSavedGame(in)) {
        // A failed load leaves the world cleared.
        if (g_game->GetCurrentLevel() || !g_game->GetCollisionAssets().empty() ||
            g_game->GetPhysicsEngine()->GetRigidBodyCount() != 0)
            std::abort();
        return;
    }
    if (Brimwork::Level* level = g_game->GetCurrentLevel()) {
        for (int frame = 0; frame < 3; ++frame) Step(*level);
    }
    Core::MemoryFile out;
    g_game->Save(out);
}
