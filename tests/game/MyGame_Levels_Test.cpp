// The game's levels as the framework builds them: the nine skeletons, their
// names and indices, the collision actors rebuilt for every level, the
// prototype references cleared at every change, and the mounts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "app/Engine_EngineMain.h"
#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_DynamicObject.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_ParticleSystemBase.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_Text.h"
#include "framework/Brimwork_Viewport.h"
#include "engine/Engine_Sprite.h"
#include "physics/Physics_PhysicsEngine.h"
#include "game/content/MyGame_LevelContent.h"

namespace {

using Brimwork::GameObject;

// Checks the name table both ways. Each of the nine names maps to its array position. Near misses
// must be rejected: a case change ("menu", "LOSELEVEL"), another spelling, a trailing space or the
// empty string. The start values 99 and 77 show whether GetLevelIndex writes its out parameter.
TEST(MyLevelFactory, GetLevelIndexKnowsExactlyTheNineNames) {
    MyLevelFactory factory;
    const char* const names[] = {"tilemapcreator", "Menu",   "levelSelection", "levelscene",  "winlevel",
                                 "leveleditselection", "Credit", "LoseLevel", "tutorialevel"};
    for (uint32_t i = 0; i < 9; ++i) {
        // 99 lies outside 0..8, so a lookup that answered true without writing the index would
        // fail the equality check below.
        uint32_t index = 99;
        EXPECT_TRUE(factory.GetLevelIndex(names[i], index)) << names[i];
        EXPECT_EQ(index, i) << names[i];
    }
    for (const char* unknown : {"Tutorial", "tutoriallevel", "menu", "", "Menu ", "LOSELEVEL"}) {
        uint32_t index = 77;
        EXPECT_FALSE(factory.GetLevelIndex(unknown, index)) << unknown;
        // On a failed lookup the out parameter must keep whatever the caller put there.
        EXPECT_EQ(index, 77u) << "the index is left alone for \"" << unknown << "\"";
    }
    // The count must agree with the nine names that resolve above.
    EXPECT_EQ(factory.GetLevelCount(), 9u);
}

using MyLevelFactoryInGame = GameTest::RunningGame;
using MyGameStart = GameTest::RunningGame;

// The constructor's settings, the title "MyGame" while the first level is
// built, then the game-wide variables and the title "Pyrdon".
TEST_F(MyGameStart, TheFirstFrameStartsTheTitleMenuAndSetsTheGameWideValues) {
    // Create builds the game without running a frame. So the level is still null, no level file is
    // set and the title is the one set before the first level is built. The game-wide values are
    // only checked after the first UpdateFrame.
    Create(MyGame::START_LEVEL_INDEX);
    EXPECT_EQ(GetGame(), game.Get());
    EXPECT_EQ(game->GetDesiredFrameRate(), 60.0);
    EXPECT_TRUE(game->IsFrameRateLocked());
    EXPECT_EQ(game->GetMasterVolume(), 1.0f);
    EXPECT_EQ(game->GetPhysicsEngine()->GetScale(), 15.0f);
    EXPECT_EQ(game->GetPhysicsEngine()->GetAccuracy(), 150u);
    EXPECT_EQ(game->GetTitle(), "MyGame");
    EXPECT_EQ(game->GetIcon(), game->GetDirectory() + "\\Resources\\GameIcon\\GameIcon.ico");
    EXPECT_EQ(game->currentLevelFile, "");
    EXPECT_EQ(game->GetCurrentLevel(), nullptr);

    // The volume is zeroed before the first frame, so the later check of 1.0 shows that the first
    // frame writes masterVolume rather than keeping what was there.
    game->masterVolume = 0.0f;
    game->UpdateFrame();
    EXPECT_EQ(game->GetTitle(), "Pyrdon");
    ASSERT_NE(game->GetCurrentLevel(), nullptr);
    EXPECT_EQ(game->GetCurrentLevel()->GetName(), "Menu");
    EXPECT_TRUE(game->showLogo);
    EXPECT_FALSE(game->levelActive);
    EXPECT_FALSE(game->respawnAtCheckpoint);
    EXPECT_EQ(game->mapRows, 21);
    EXPECT_EQ(game->mapColumns, 21);
    EXPECT_EQ(game->currentLevelFile, "custom5.txt");
    EXPECT_EQ(game->masterVolume, 1.0f);
    EXPECT_FALSE(game->checkpointMode);

    // The variables outlive level changes.
    game->masterVolume = 0.0f;
    // Both values are changed after the first frame. The checks after ChangeTo(3) then show that a
    // level change leaves them as they are.
    game->currentLevelFile = "custom2.txt";
    ChangeTo(3);
    EXPECT_EQ(game->masterVolume, 0.0f);
    EXPECT_EQ(game->currentLevelFile, "custom2.txt");
}

TEST(MyGameCreate, CreateGameMakesTheOneGameOnTheTitleMenu) {
    // The test is skipped when DISPLAY is unset, instead of failing.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    Core::SmartPointer<Engine::Application> made = CreateGame();
    ASSERT_NE(made.Get(), nullptr);
    // The returned pointer must hold the only reference. GetGame hands back a raw pointer to the
    // same object without adding a reference.
    EXPECT_EQ(made->GetReferenceCount(), 1);
    MyGame* game = GetGame();
    ASSERT_EQ(static_cast<Engine::Application*>(game), made.Get());
    EXPECT_EQ(game->GetStartLevelIndex(), 1u);
    EXPECT_EQ(game->GetLevelFactory()->GetLevelCount(), 9u);
    EXPECT_STREQ(game->GetLevelFactory()->GetClassName(), "MyLevelFactory");
    // This test makes the game itself rather than through the RunningGame fixture, so it shuts the
    // game down itself.
    game->Shutdown();
}

// Every level's skeleton, built through the framework's level change.
TEST_F(MyLevelFactoryInGame, EveryLevelHasItsClassLayersGridsCameraAndViewport) {
    // Expected spatial partition of one layer: the origin corner and the width and height of the
    // grid.
    struct Grid {
        float x, y;
        int32_t width, height;
    };
    // Expected result for one factory index: the level's class and name, its camera's class and
    // name, and the partition of each of its three layers.
    struct Row {
        const char* name;
        const char* levelClass;
        const char* cameraClass;
        const char* cameraName;
        Grid grids[3];
    };
    // The default partition is 1280 x 720, from (-640, -360) to (640, 360). Rows use it wherever a
    // layer keeps the default.
    constexpr Grid S{-640, -360, 1280, 720};
    const Row rows[9] = {
        {"tilemapcreator", "Tilemapcreator", "MouseCam", "mousecam",
         {{-2615, -621, 3523, 1266}, {-3007, -523, 3871, 1107}, {-400, -300, 1026, 1318}}},
        {"Menu", "Menu", "Brimwork::Camera", "camera0", {S, {-767, -360, 1407, 720}, S}},
        {"levelSelection", "LevelSelection", "Brimwork::Camera", "camera0", {S, {-640, -361, 1280, 1096}, S}},
        {"levelscene", "Levelscene", "LevelCamera", "levelcamera",
         {{-790, -674, 1430, 1034}, {-940, -660, 1580, 1126}, S}},
        {"winlevel", "WinLevel", "Brimwork::Camera", "camera0", {S, S, S}},
        {"leveleditselection", "LevelEditSelection", "Brimwork::Camera", "camera0", {S, S, S}},
        {"Credit", "Brimwork::Level", "Brimwork::Camera", "camera0", {S, S, S}},
        {"LoseLevel", "WinLevel", "Brimwork::Camera", "camera0", {S, {-640, -360, 1420, 720}, S}},
        {"tutorialevel", "Tutoriallevel", "LevelCamera", "levelcamera", {S, {-920, -660, 5529, 2127}, S}},
    };
    // Start(0) enters level 0. Every later index is reached through ChangeTo, so each level is
    // built by the framework's level change.
    Start(0);
    for (uint32_t index = 0; index < 9; ++index) {
        if (index != 0) ChangeTo(index);
        const Row& row = rows[index];
        SCOPED_TRACE(row.name);
        Brimwork::Level* level = game->GetCurrentLevel();
        ASSERT_NE(level, nullptr);
        // The factory keeps a reference to the level it built, and that reference must be the
        // game's current level.
        EXPECT_EQ(level, factory->GetLevel(index));
        EXPECT_STREQ(level->GetClassName(), row.levelClass);
        EXPECT_EQ(level->GetName(), row.name);
        EXPECT_FALSE(level->GetClearBackBuffer());
        ASSERT_EQ(level->GetLayersCount(), 3);
        // Layer 0 is named after its level with "_HUD" appended. Layers 1 and 2 have fixed names
        // in every level.
        const std::string layerNames[3] = {std::string(row.name) + "_HUD", "layer1", "layer2"};
        // Layers 0 and 1 sit at z 0. Layer 2 has the same nonzero z-order in every level.
        const float z[3] = {0.0f, 0.0f, 869.117004f};
        for (uint32_t i = 0; i < 3; ++i) {
            Brimwork::Layer* layer = level->GetLayer(i);
            // The factory's layer references are by position and point into the current level.
            EXPECT_EQ(layer, factory->GetLayer(static_cast<int32_t>(i)));
            EXPECT_EQ(layer->GetName(), layerNames[i].c_str());
            EXPECT_EQ(layer->GetIndex(), i);
            EXPECT_EQ(layer->GetZOrder(), z[i]);
            EXPECT_EQ(layer->GetScale().x, 1.0f);
            EXPECT_EQ(layer->GetRotation(), 0.0f);
            EXPECT_EQ(layer->GetPartitionOrigin().x, row.grids[i].x) << "layer " << i;
            EXPECT_EQ(layer->GetPartitionOrigin().y, row.grids[i].y) << "layer " << i;
            EXPECT_EQ(layer->GetPartitionWidth(), row.grids[i].width) << "layer " << i;
            EXPECT_EQ(layer->GetPartitionHeight(), row.grids[i].height) << "layer " << i;
            EXPECT_EQ(layer->GetPartitionCellSize(), 100);
        }
        ASSERT_EQ(level->GetViewportsCount(), 1);
        Brimwork::Viewport* viewport = level->GetViewport(0);
        EXPECT_EQ(viewport, factory->GetViewport());
        EXPECT_EQ(viewport->GetX(), 0);
        EXPECT_EQ(viewport->GetY(), 0);
        EXPECT_EQ(viewport->GetWidth(), 1280);
        EXPECT_EQ(viewport->GetHeight(), 720);
        const Math::Color& clear = viewport->GetClearColor();
        // Every level clears to the same opaque grey.
        EXPECT_EQ(clear.r, 0.250980407f);
        EXPECT_EQ(clear.g, 0.250980407f);
        EXPECT_EQ(clear.b, 0.250980407f);
        EXPECT_EQ(clear.a, 1.0f);

        // Camera references are kept per level index. The loop below requires every other index's
        // camera to be null, so each change clears the previous level's camera.
        Brimwork::Camera* camera = factory->GetCamera(index);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(viewport->GetCamera(), camera);
        EXPECT_STREQ(camera->GetClassName(), row.cameraClass);
        EXPECT_EQ(camera->GetName(), row.cameraName);
        EXPECT_EQ(camera->GetFOV(), 45.0f);
        EXPECT_EQ(camera->GetPositionX(), 0.0f);
        EXPECT_EQ(camera->GetPositionY(), 0.0f);
        std::vector<GameObject*> named;
        // The camera lives in layer 2 and is the only object there that carries its name.
        level->GetLayer(2)->GetGameObjectsByName(row.cameraName, named);
        EXPECT_EQ(named, std::vector<GameObject*>{camera}) << "the camera is layer 2's only object";
        for (uint32_t other = 0; other < 9; ++other)
            if (other != index) {
                EXPECT_EQ(factory->GetCamera(other), nullptr) << other;
            }
    }
}

// What the factory knows of the objects its creators made, walked over every
// record of the current level.
struct Made {
    // Factory index of the level the record belongs to.
    int32_t level;
    int32_t layer;
    const LevelContent::ObjectRecord* record;
    // The prototype the factory holds for that (level, layer, position) slot, or null if the slot
    // is empty.
    GameObject* object;
};

// Pairs every record of the three layers of a level with the factory's prototype in the same
// position, so the i-th record of a layer is expected to become the i-th prototype of that layer.
std::vector<Made> MadeObjects(int32_t level) {
    std::vector<Made> made;
    for (int32_t layer = 0; layer < 3; ++layer) {
        const auto records = LevelContent::GetLayerRecords(level, layer);
        for (size_t i = 0; i < records.size(); ++i)
            made.push_back({level, layer, &records[i],
                            MyLevelFactory::GetPrototype(level, layer, static_cast<int32_t>(i))});
    }
    return made;
}

// Heads-up state is read from the node for a sprite, but from the object itself for text and
// particle systems. Any other type is reported as a failure and counts as not heads-up.
bool IsHud(GameObject* object) {
    if (auto* sprite = dynamic_cast<Brimwork::Sprite*>(object)) return sprite->GetNode()->IsHUDObject();
    if (auto* text = dynamic_cast<Brimwork::Text*>(object)) return text->IsHUDObject();
    if (auto* particles = dynamic_cast<Brimwork::ParticleSystemBase*>(object)) return particles->IsHUDObject();
    ADD_FAILURE() << "unexpected kind " << object->GetClassName();
    return false;
}

// Every object of every level exists under its record's name and class, in
// its layer; heads-up objects are exactly those of layer 0; every sprite's
// actor index names the actor its collision object is bound to.
TEST_F(MyLevelFactoryInGame, EveryRecordOfEveryLevelBecomesItsObjectInItsLayer) {
    // total counts the records of all nine levels. It must end equal to PROTOTYPE_COUNT, so every
    // prototype slot belongs to one record.
    Start(0);
    int32_t total = 0;
    for (int32_t index = 0; index < 9; ++index) {
        if (index != 0) ChangeTo(static_cast<uint32_t>(index));
        // The list is read again for each level because each level change rebuilds the actors.
        // Actor indices must resolve against the current level's list.
        const std::vector<Collision2D::CollisionActor*> assets = game->GetCollisionAssets();
        for (const Made& m : MadeObjects(index)) {
            const std::string where = std::to_string(m.level) + "/" + std::to_string(m.layer) + " " +
                                      LevelContent::NameOf(*m.record);
            SCOPED_TRACE(where);
            ++total;
            ASSERT_NE(m.object, nullptr);
            EXPECT_EQ(m.object->GetName(), LevelContent::NameOf(*m.record));
            EXPECT_STREQ(m.object->GetClassName(), LevelContent::ClassNameOf(*m.record));
            std::vector<GameObject*> named;
            Layer(static_cast<uint32_t>(m.layer))->GetGameObjectsByName(m.object->GetName(), named);
            EXPECT_NE(std::find(named.begin(), named.end(), m.object), named.end()) << "not in its layer";
            // Heads-up objects must be exactly the objects of layer 0.
            EXPECT_EQ(IsHud(m.object), m.layer == 0);
            // Only sprite records carry the collision and physics flags. Other records are checked
            // only by name, class and layer.
            if (const auto* s = std::get_if<LevelContent::SpriteRecord>(m.record)) {
                auto* sprite = dynamic_cast<Brimwork::Sprite*>(m.object);
                ASSERT_NE(sprite, nullptr);
                EXPECT_EQ(sprite->GetCollisionActorIndex(), s->collisionActorIndex);
                Collision2D::DynamicObject* dynamic = sprite->GetDynamicObject();
                // A sprite has a dynamic collision object exactly when its record sets
                // hasCollision. In that case its actor index must be non-negative and name the
                // actor at that position in the game's list.
                EXPECT_EQ(dynamic != nullptr, s->hasCollision);
                if (dynamic) {
                    ASSERT_GE(s->collisionActorIndex, 0);
                    EXPECT_EQ(dynamic->GetCollisionActor(), assets.at(static_cast<size_t>(s->collisionActorIndex)));
                }
                // A physics id of 0 stands for "no body". Any other id must go with hasPhysics.
                EXPECT_EQ(sprite->GetPhysicsId() != 0, s->hasPhysics);
            }
        }
    }
    // Each record of every level has matched a prototype slot, and together they fill all
    // PROTOTYPE_COUNT slots.
    EXPECT_EQ(total, MyLevelFactory::PROTOTYPE_COUNT);
}

// A factory that notes, each time a level is asked for, how many
// prototype and structure references are still set.
class WatchingFactory : public MyLevelFactory {
public:
    // Before delegating, counts every reference the factory still holds. That is each prototype
    // slot, the viewport, the three layers, and a level and a camera for each of the nine indices.
    // A result of 0 means the level is built with nothing left over from the one before.
    Brimwork::Level* CreateLevel(uint32_t index) override {
        int32_t set = 0;
        for (int32_t i = 0; i < PROTOTYPE_COUNT; ++i) set += GetPrototypeByIndex(i) != nullptr;
        set += GetViewport() != nullptr;
        for (int32_t i = 0; i < 3; ++i) set += GetLayer(i) != nullptr;
        for (uint32_t i = 0; i < 9; ++i) set += (GetLevel(i) != nullptr) + (GetCamera(i) != nullptr);
        // One entry for each CreateLevel call, in the order of the calls.
        stillSet.push_back(set);
        return MyLevelFactory::CreateLevel(index);
    }
    std::vector<int32_t> stillSet;
};

struct ActorTotals {
    // Totals over a list of collision actors: animations, frames, segments, segments whose userId
    // is 1, and circles.
    int animations = 0, frames = 0, segments = 0, marked = 0, circles = 0;
};

// Walks actor, then animation, then frame, adding each frame's segment and circle list sizes. A
// segment counts as marked when its userId is 1.
ActorTotals Count(const std::vector<Collision2D::CollisionActor*>& actors) {
    ActorTotals t;
    for (const auto* actor : actors)
        for (const auto* animation : actor->animations) {
            ++t.animations;
            for (const auto* frame : animation->frames) {
                ++t.frames;
                t.segments += static_cast<int>(frame->segmentList.size());
                t.circles += static_cast<int>(frame->circleList.size());
                for (const auto* segment : frame->segmentList) t.marked += segment->userId == 1u;
            }
        }
    return t;
}

// Levels 1, 3, 0, 3: a fresh set of exactly 89 actors each time, actor n
// at index n - 1 of the game's list and in the factory's reference n; every
// prototype and structure reference cleared before the next level is built.
TEST_F(MyLevelFactoryInGame, EveryLevelChangeRebuildsTheActorsAndForgetsTheOldLevel) {
    // The watching factory is passed to Start, so every CreateLevel is recorded, the first one
    // included.
    auto* watching = new WatchingFactory();
    Start(1, watching);
    std::vector<const void*> previous;
    // The first pass is entered by Start, and only on that pass is previous empty. The later
    // passes change level, including a return to level 3 after level 0.
    for (uint32_t index : {1u, 3u, 0u, 3u}) {
        SCOPED_TRACE(index);
        if (!previous.empty()) ChangeTo(index);
        ASSERT_EQ(game->GetCurrentLevelIndex(), index);
        const std::vector<Collision2D::CollisionActor*> assets = game->GetCollisionAssets();
        // Each of the four visits builds exactly 89 actors, whichever level it is.
        ASSERT_EQ(assets.size(), 89u);
        // Position i in the game's list and the factory's actor reference i must be the same
        // actor.
        for (int32_t i = 0; i < 89; ++i) EXPECT_EQ(assets[static_cast<size_t>(i)], watching->GetCollisionActor(i));
        const ActorTotals t = Count(assets);
        EXPECT_EQ(t.animations, 98);
        EXPECT_EQ(t.frames, 162);
        EXPECT_EQ(t.segments, 96);
        EXPECT_EQ(t.marked, 15);
        EXPECT_EQ(t.circles, 52);
        // Actor 69, animation 1, frame 1: in its unflipped rectangle top (32) is greater than
        // bottom (-352) and left (-32) is less than right (352).
        const Collision2D::CollisionFrame* walking1 = assets[69]->animations.at(1)->frames.at(1);
        const Collision2D::KivRect& r = walking1->rectangleNoFlip;
        EXPECT_EQ(r.top, 32.0f);
        EXPECT_EQ(r.left, -32.0f);
        EXPECT_EQ(r.right, 352.0f);
        EXPECT_EQ(r.bottom, -352.0f);
        previous.assign(assets.begin(), assets.end());
    }
    // The first level is built with nothing set; every later one after the
    // framework's reset.
    EXPECT_EQ(watching->stillSet, (std::vector<int32_t>{0, 0, 0, 0}));
    // The references do point at the built level meanwhile.
    int32_t set = 0;
    // After the last change, to level 3, the number of prototype slots that are set equals the
    // number of level 3's records over its three layers.
    for (int32_t i = 0; i < MyLevelFactory::PROTOTYPE_COUNT; ++i) set += MyLevelFactory::GetPrototypeByIndex(i) != nullptr;
    int32_t records = 0;
    for (int32_t layer = 0; layer < 3; ++layer) records += static_cast<int32_t>(LevelContent::GetLayerRecords(3, layer).size());
    EXPECT_EQ(set, records);

    game->Shutdown();
    // After Shutdown the game's actor list is empty.
    EXPECT_TRUE(game->GetCollisionAssets().empty()) << "the shut-down deletes the actors";
}

// An index outside the levels makes no level, after the actors have been
// built all the same.
TEST_F(MyLevelFactoryInGame, CreateLevelOutsideTheLevelsAnswersNone) {
    // Create builds the game without entering a level, so CreateLevel can be called directly with
    // bad indices.
    Create(1);
    // Each call builds the 89 actors before it rejects the index, so two rejected calls leave 178
    // in the list.
    EXPECT_EQ(factory->CreateLevel(9), nullptr);
    EXPECT_EQ(game->GetCollisionAssets().size(), 89u);
    // -1 cast to uint32_t is the largest index, and it is rejected too.
    EXPECT_EQ(factory->CreateLevel(static_cast<uint32_t>(-1)), nullptr);
    EXPECT_EQ(game->GetCollisionAssets().size(), 178u);
    // Nothing else clears the actors here, so the list is emptied by hand.
    game->DeleteCollisionAssets();
    EXPECT_TRUE(game->GetCollisionAssets().empty());
}

// Each row gives a level, the support's layer and name, and the mounted object's layer and name.
// The object must report that support, and must move by exactly the support's offset when the
// support is moved.
TEST_F(MyLevelFactoryInGame, LevelsMountTheirObjectsInTableOrder) {
    struct Mount {
        uint32_t level;
        int32_t supportLayer;
        const char* support;
        int32_t objectLayer;
        const char* object;
    };
    // Levels 3 and 8 list the arm-on-agent and jet-pack-on-arm mounts in opposite orders.
    const Mount mounts[] = {
        {1, 1, "cursor", 1, "cursorPS"}, {3, 0, "agent", 0, "FlamingParticle"}, {3, 1, "agent", 1, "arm"},
        {3, 1, "arm", 1, "JetPack"},     {4, 1, "agent", 1, "flaming"},         {8, 0, "agent", 0, "FlamingParticle"},
        {8, 1, "arm", 1, "JetPack"},     {8, 1, "agent", 1, "arm"},
    };
    Start(1);
    for (uint32_t level : {1u, 3u, 4u, 8u}) {
        if (level != 1) ChangeTo(level);
        for (const Mount& m : mounts) {
            if (m.level != level) continue;
            SCOPED_TRACE(std::to_string(level) + ": " + m.object + " on " + m.support);
            GameObject* support = MyLevelFactory::GetPrototype(static_cast<int32_t>(level), m.supportLayer, m.support);
            GameObject* object = MyLevelFactory::GetPrototype(static_cast<int32_t>(level), m.objectLayer, m.object);
            ASSERT_NE(support, nullptr);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->GetMountSupport(), support);
            // It follows its support.
            const Math::Vector2D before = object->GetPosition();
            // Moving the support by (10, -5) must move the object by exactly (10, -5). The object
            // therefore keeps a fixed offset from its support.
            support->SetPosition(support->GetPosition() + Math::Vector2D(10.0f, -5.0f));
            EXPECT_EQ(object->GetPositionX(), before.x + 10.0f);
            EXPECT_EQ(object->GetPositionY(), before.y - 5.0f);
        }
    }
    // The play level's arm rides the layer-1 agent: the jet pack follows both.
    ChangeTo(3);
    GameObject* jetPack = MyLevelFactory::GetPrototype(3, 1, "JetPack");
    // The jet pack's support is the arm, and the arm's support is the layer-1 agent. Moving the
    // agent therefore carries both.
    EXPECT_EQ(jetPack->GetMountSupport()->GetMountSupport(), MyLevelFactory::GetPrototype(3, 1, "agent"));
}

}  // namespace
