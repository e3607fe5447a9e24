#pragma once
// A play level for the enemies, traps, cameras and scenery: the game's own
// collision actors, the play level's camera and viewport, and a chosen set
// of the play level's layer-1 prototypes made by the game's creator from
// their records. Nothing of the play level's own start-up runs, so the
// tests decide where the player stands and whether the level is active.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string_view>
#include <vector>

#include "GameTestSupport.h"
#include "collision/Collision_CollisionActor.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_Viewport.h"
#include "game/content/MyGame_LevelContent.h"
#include "game/content/MyGame_ObjectCreator.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Spawn.h"

namespace EnemyTest {

inline constexpr float DT = 1.0f / 60.0f;
// The map the tests play on: the default 21 x 21 tiles.
inline constexpr int32_t MAP_SIZE = 21;

// The play level's layer-1 prototypes these tests need, by object name.
// The flare traps fire on their own while the level is active, so only
// the tests of the traps take them.
inline bool IsWanted(std::string_view name, bool withTraps) {
    static const std::set<std::string_view> wanted = {"robot", "bird",   "projectile", "explosion", "blast",
                                                      "skybg", "window", "wall",       "agent",     "flame",
                                                      "Appliances", "box"};
    static const std::set<std::string_view> traps = {"flare2", "flare1", "flare", "flare3"};
    return wanted.count(name) != 0 || (withTraps && traps.count(name) != 0);
}

inline const char* RecordName(const LevelContent::ObjectRecord& record) {
    if (const auto* sprite = std::get_if<LevelContent::SpriteRecord>(&record)) return sprite->name;
    return nullptr;
}

class EnemyLevelFactory : public MyLevelFactory {
public:
    explicit EnemyLevelFactory(bool withTraps) : m_withTraps(withTraps) {}

    Brimwork::Level* CreateLevel(uint32_t index) override {
        if (index != MyGame::PLAY_LEVEL_INDEX) return MyLevelFactory::CreateLevel(index);
        CreateCollisionActors();
        auto* level = new Brimwork::Level();
        level->SetName("levelscene");
        Brimwork::Layer* layers[3];
        for (int i = 0; i < 3; ++i) {
            layers[i] = new Brimwork::Layer(i == 2 ? 869.117004f : 0.0f);
            layers[i]->SetName(i == 0 ? "levelscene_HUD" : i == 1 ? "layer1" : "layer2");
            layers[i]->SetCollisionPartition(Math::Vector2D(-1000.0f, -1000.0f), 4000, 3000, 64.0f);
            level->AddLayer(layers[i]);
        }
        auto* camera = dynamic_cast<Brimwork::Camera*>(Core::CreateObjectByName("LevelCamera"));
        camera->SetName("levelcamera");
        layers[2]->AddGameObject(camera, false, nullptr);
        auto* viewport = new Brimwork::Viewport(0, 0, 1280, 720);
        viewport->SetCamera(camera);
        level->AddViewport(viewport);

        for (int32_t i = 0; i < COLLISION_ACTOR_COUNT; ++i) actors[i] = GetCollisionActor(i);
        LevelContent::CreatorContext context;
        context.layer = layers[1];
        context.actors = actors;
        for (const LevelContent::ObjectRecord& record : LevelContent::GetLayerRecords(MyGame::PLAY_LEVEL_INDEX, 1))
            if (const char* name = RecordName(record); name && IsWanted(name, m_withTraps))
                LevelContent::CreateObject(record, context);
        return level;
    }

private:
    bool m_withTraps;
    Collision2D::CollisionActor* actors[COLLISION_ACTOR_COUNT] = {};
};

// The game on that level, active, on a 21 x 21 map, at full volume; the
// prototypes have started.
class PlayLevel : public GameTest::RunningGame {
protected:
    void SetUp() override {
        GameTest::RunningGame::SetUp();
        if (IsSkipped()) return;
        Start(MyGame::PLAY_LEVEL_INDEX, new EnemyLevelFactory(withTraps));
        game->levelActive = true;
        game->mapColumns = MAP_SIZE;
        game->mapRows = MAP_SIZE;
        game->masterVolume = 1.0f;
        agent = GetObjectByName<Agent>("agent");
        ASSERT_NE(agent, nullptr);
        // The player stands where the test puts it: no body to fall with,
        // and no harm from the shots it draws.
        agent->RemovePhysicalProperties();
        agent->invulnerable = true;
        PlaceAgent(640.0f, 400.0f);
        Frames(1);
    }

    void TearDown() override {
        held.clear();
        shots.clear();
        GameTest::RunningGame::TearDown();
    }

    // Keeps an object alive while the test looks at it, after its removal
    // from the layer too.
    template <class T>
    T* Hold(T* object) {
        if (object) held.emplace_back(object);
        return object;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            game->UpdateWorld(DT);
            NoteShots();
        }
    }

    // Runs frames until the object is removed; how many it took, or limit.
    int FramesUntilRemoved(const Brimwork::GameObject* object, int limit) {
        int frames = 0;
        while (!object->IsDestroyed() && frames < limit) {
            Frames(1);
            ++frames;
        }
        return frames;
    }

    // Puts the player there at rest, without a path from where it stood.
    void PlaceAgent(float x, float y) {
        agent->SetOldPosition(Math::Vector2D(x, y));
        agent->SetPosition(Math::Vector2D(x, y));
    }

    // An object made by the game's creator from the record of a play-level
    // prototype, as another class under another name at another place:
    // for the classes no level places, with the animations, collision
    // outline and body of the record.
    Brimwork::GameObject* CreateFromRecord(const char* recordName, const char* className, const char* name, float x,
                                           float y) {
        for (const LevelContent::ObjectRecord& record :
             LevelContent::GetLayerRecords(MyGame::PLAY_LEVEL_INDEX, 1)) {
            const auto* sprite = std::get_if<LevelContent::SpriteRecord>(&record);
            if (!sprite || std::string_view(sprite->name) != recordName) continue;
            LevelContent::SpriteRecord copy = *sprite;
            copy.className = className;
            copy.name = name;
            copy.position = {x, y};
            Collision2D::CollisionActor* actors[COLLISION_ACTOR_COUNT];
            for (int32_t i = 0; i < COLLISION_ACTOR_COUNT; ++i) actors[i] = factory->GetCollisionActor(i);
            LevelContent::CreatorContext context;
            context.layer = Layer(1);
            context.actors = actors;
            return Hold(LevelContent::CreateObject(LevelContent::ObjectRecord(copy), context));
        }
        return nullptr;
    }

    // Sends hitter into target in the coming frame, from offset from to
    // offset to: the collision pass finds contacts where shapes meet on the
    // way, not between shapes that already overlap.
    static void Strike(Brimwork::GameObject* hitter, const Brimwork::GameObject* target, Math::Vector2D from,
                       Math::Vector2D to) {
        hitter->SetOldPosition(target->GetPosition() + from);
        hitter->SetPosition(target->GetPosition() + to);
        hitter->SetVelocity(Math::Vector2D(0.0f, 0.0f));
    }

    // A clone of a prototype of layer 1 under that name at a place, added
    // to layer 1; it starts at the next frame.
    template <class T>
    T* Spawn(const char* prototype, const char* name, float x, float y) {
        std::vector<Brimwork::GameObject*> found;
        Layer(1)->GetGameObjectsByName(prototype, found);
        if (found.empty()) return nullptr;
        Brimwork::GameObject* clone = Hold(GameSpawn::ClonePrototype(found.front(), name, Math::Vector2D(x, y)));
        T* typed = dynamic_cast<T*>(clone);
        GameSpawn::AddToLayer(clone, GameSpawn::PLAY_LAYER);
        return typed;
    }

    std::vector<Brimwork::GameObject*> Named(const char* name) const {
        std::vector<Brimwork::GameObject*> found;
        Layer(1)->GetGameObjectsByName(name, found);
        return found;
    }

    // Every enemy shot seen since the last ClearShots, in the order they
    // appeared, with the frame of their first sighting.
    struct Shot {
        Core::SmartPointer<Brimwork::GameObject> object;
        uint32_t id;
        int frame;
        Math::Vector2D position;
        Math::Vector2D velocity;
    };
    void NoteShots() {
        ++frame;
        for (Brimwork::GameObject* shot : Named(GameSpawn::SHOT_NAME)) {
            if (!seenShots.insert(shot->GetID()).second) continue;
            Math::Vector2D velocity;
            shot->GetVelocity(velocity);
            shots.push_back({shot, shot->GetID(), frame, shot->GetPosition(), velocity});
        }
    }
    void ClearShots() {
        shots.clear();
        // Shots already in the layer stay known, so only new ones count.
        for (Brimwork::GameObject* shot : Named(GameSpawn::SHOT_NAME)) seenShots.insert(shot->GetID());
    }

    // Set before SetUp to have the flare trap prototypes.
    bool withTraps = false;
    Agent* agent = nullptr;
    std::vector<Core::SmartPointer<Brimwork::GameObject>> held;
    int frame = 0;
    std::vector<Shot> shots;
    std::set<uint32_t> seenShots;
};

// The angle of a direction in whole degrees, (-180, 180].
inline int DegreesOf(const Math::Vector2D& v) {
    return static_cast<int>(std::lround(std::atan2(v.y, v.x) * 180.0 / 3.14159265358979));
}

}  // namespace EnemyTest
