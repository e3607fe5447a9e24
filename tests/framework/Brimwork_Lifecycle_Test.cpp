// When objects join and leave their layers, in which order they get their
// hooks, how long a limited life lasts, and mounting. No game is needed: a
// level drives its layers' passes by itself.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_Camera.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_MessageBoxes.h"
#include "support/TestSupport_Streams.h"

namespace {

using Brimwork::GameObject;
using Brimwork::Layer;
using Brimwork::Level;
using FrameworkTest::Log;
using FrameworkTest::SpyObject;
using Strings = std::vector<std::string>;

// A level of two layers whose frames run the three object passes.
struct World {
    Core::SmartPointer<Level> level{new Level()};
    Layer* layers[2];
    World() {
        GameObject::ResetIdCounter();
        Log().clear();
        for (Layer*& layer : layers) {
            layer = new Layer(0.0f);
            level->AddLayer(layer);
        }
    }
    ~World() { level->Unload(); }
    void Frame(int n, float dt = 0.5f) {
        Log().push_back("-- frame " + std::to_string(n));
        level->UpdateLayers(dt);
        level->PostUpdateLayers(dt);
        level->LateUpdateLayers(dt);
    }
    // A spy in the layer; the layer holds it (and keeps it alive).
    SpyObject* Spawn(int layer) {
        auto* object = new SpyObject();
        layers[layer]->AddGameObject(object);
        return object;
    }
};

// Hooks of the objects a case makes, frame by frame.
struct BoundaryCase {
    const char* name;
    std::function<void(World&)> setUp;
    int frames;
    Strings expected;
};

TEST(Brimwork_Lifecycle, ObjectsJoinAndLeaveAtTheLayerBoundaries) {
    const BoundaryCase cases[] = {
        {"added by layer 0 into layer 1: starts in the same frame",
         [](World& w) {
             SpyObject* a = w.Spawn(0);
             a->onUpdate = [&w](SpyObject& self) {
                 w.Spawn(1);
                 self.onUpdate = nullptr;
             };
         },
         1,
         {"-- frame 1", "OnStart 0", "Update 0", "SyncSceneNode 0", "OnStart 1", "Update 1", "SyncSceneNode 1",
          "PostUpdate 0", "PostUpdate 1", "LateUpdate 0", "LateUpdate 1"}},
        {"added by layer 0 into layer 0: starts in the next frame",
         [](World& w) {
             SpyObject* a = w.Spawn(0);
             a->onUpdate = [&w](SpyObject& self) {
                 w.Spawn(0);
                 self.onUpdate = nullptr;
             };
         },
         2,
         {"-- frame 1", "OnStart 0", "Update 0", "SyncSceneNode 0", "PostUpdate 0", "LateUpdate 0", "-- frame 2",
          "OnStart 1", "Update 0", "SyncSceneNode 0", "Update 1", "SyncSceneNode 1", "PostUpdate 0", "PostUpdate 1",
          "LateUpdate 0", "LateUpdate 1"}},
        {"added in another's OnStart: started in the same pass",
         [](World& w) {
             SpyObject* a = w.Spawn(0);
             a->onStart = [&w](SpyObject&) { w.Spawn(0); };
         },
         1,
         {"-- frame 1", "OnStart 0", "OnStart 1", "Update 0", "SyncSceneNode 0", "Update 1", "SyncSceneNode 1",
          "PostUpdate 0", "PostUpdate 1", "LateUpdate 0", "LateUpdate 1"}},
        {"destroyed in Update: post and late update that frame, end and detach at the next",
         [](World& w) {
             SpyObject* a = w.Spawn(0);
             a->onUpdate = [](SpyObject& self) {
                 self.Destroy();
                 EXPECT_FALSE(self.IsDestroyed());
                 self.onUpdate = nullptr;
             };
         },
         2,
         {"-- frame 1", "OnStart 0", "Update 0", "SyncSceneNode 0", "PostUpdate 0", "LateUpdate 0", "-- frame 2",
          "OnEnd 0", "Detach 0"}},
        {"a pending addition removed: joins and leaves in one update",
         [](World& w) {
             SpyObject* a = w.Spawn(0);
             w.layers[0]->RemoveGameObject(a);
         },
         2,
         {"-- frame 1", "OnStart 0", "OnEnd 0", "Detach 0", "-- frame 2"}},
        {"destroyed twice: the layer is asked once",
         [](World& w) {
             SpyObject* a = w.Spawn(0);
             a->onUpdate = [&w](SpyObject& self) {
                 self.Destroy();
                 self.Destroy();
                 EXPECT_EQ(w.layers[0]->GetPendingRemovalsCount(), 1u);
                 self.onUpdate = nullptr;
             };
         },
         2,
         {"-- frame 1", "OnStart 0", "Update 0", "SyncSceneNode 0", "PostUpdate 0", "LateUpdate 0", "-- frame 2",
          "OnEnd 0", "Detach 0"}},
    };
    for (const BoundaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        c.setUp(world);
        for (int frame = 1; frame <= c.frames; ++frame) world.Frame(frame);
        EXPECT_EQ(Log(), c.expected);
    }
}

TEST(Brimwork_Lifecycle, DestroyedFlipsOnlyWhenTheLayerDetaches) {
    World world;
    SpyObject* a = world.Spawn(0);
    Core::SmartPointer<GameObject> keep(a);
    world.Frame(1);
    a->Destroy();
    EXPECT_TRUE(a->IsDestroyPending());
    EXPECT_FALSE(a->IsDestroyed());
    EXPECT_EQ(a->GetLayer(), world.layers[0]);
    world.Frame(2);
    EXPECT_TRUE(a->IsDestroyed());
    EXPECT_EQ(a->GetLayer(), nullptr);
    EXPECT_EQ(world.layers[0]->GetGameObjectsCount(), 0);
    // A destroyed object is refused by every layer.
    world.layers[1]->AddGameObject(a);
    EXPECT_EQ(world.layers[1]->GetPendingAdditionsCount(), 0u);
}

TEST(Brimwork_Lifecycle, ALifeOfTwoSecondsLastsFourUpdatesAtHalfASecond) {
    World world;
    SpyObject* a = world.Spawn(0);
    a->SetLifeTime(2.0f);
    for (int frame = 1; frame <= 6; ++frame) world.Frame(frame, 0.5f);
    const Strings expected{
        "-- frame 1", "OnStart 0", "Update 0", "SyncSceneNode 0", "PostUpdate 0", "LateUpdate 0",
        "-- frame 2", "Update 0", "SyncSceneNode 0", "PostUpdate 0", "LateUpdate 0",
        "-- frame 3", "Update 0", "SyncSceneNode 0", "PostUpdate 0", "LateUpdate 0",
        "-- frame 4", "Update 0", "SyncSceneNode 0", "PostUpdate 0", "LateUpdate 0",
        // Age 2.5: destroyed, no Update and no SyncSceneNode, still in the later passes.
        "-- frame 5", "PostUpdate 0", "LateUpdate 0",
        "-- frame 6", "OnEnd 0", "Detach 0"};
    EXPECT_EQ(Log(), expected);
}

TEST(Brimwork_Lifecycle, WithoutALifetimeTheAgeStaysZero) {
    World world;
    SpyObject* a = world.Spawn(0);
    Core::SmartPointer<GameObject> keep(a);
    for (int frame = 1; frame <= 5; ++frame) world.Frame(frame);
    EXPECT_EQ(a->GetAge(), 0.0f);
    EXPECT_FALSE(a->IsDestroyPending());
}

TEST(Brimwork_Lifecycle, ObjectsStartAndUpdateInIdOrderWhateverTheOrderAdded) {
    World world;
    Core::SmartPointer<SpyObject> first(new SpyObject());   // id 0
    Core::SmartPointer<SpyObject> second(new SpyObject());  // id 1
    world.layers[0]->AddGameObject(second.Get());
    world.layers[0]->AddGameObject(first.Get());
    world.Frame(1);
    // Started in the order added, updated in ascending id.
    const Strings expected{"-- frame 1",      "OnStart 1",    "OnStart 0",    "Update 0",    "SyncSceneNode 0",
                           "Update 1",        "SyncSceneNode 1", "PostUpdate 0", "PostUpdate 1", "LateUpdate 0",
                           "LateUpdate 1"};
    EXPECT_EQ(Log(), expected);
    std::vector<GameObject*> objects;
    world.level->GetGameObjects(objects);
    EXPECT_EQ(objects, (std::vector<GameObject*>{first.Get(), second.Get()}));
}

TEST(Brimwork_Lifecycle, NamesFollowRenamesAndRemovals) {
    World world;
    SpyObject* a = world.Spawn(0);
    a->SetName("hero");
    std::vector<GameObject*> found;
    world.layers[0]->GetGameObjectsByName("hero", found);
    EXPECT_EQ(found.size(), 1u);  // pending additions are found by name
    world.Frame(1);
    a->SetName("villain");
    world.layers[0]->GetGameObjectsByName("hero", found);
    EXPECT_TRUE(found.empty());
    world.level->GetGameObjectsByName("villain", found);
    EXPECT_EQ(found, std::vector<GameObject*>{a});
    a->Destroy();
    world.layers[0]->GetGameObjectsByName("villain", found);
    EXPECT_TRUE(found.empty());  // a pending removal is no longer found
}

// Objects that leave in one update take their nodes out of the layer's
// group together; the others keep their drawing order, and an object that a
// leaving one removes in its OnEnd leaves in the same update.
TEST(Brimwork_Lifecycle, ObjectsLeavingTogetherKeepTheDrawingOrderOfTheRest) {
    struct Remover : SpyObject {
        GameObject* next = nullptr;
        void OnEnd() override {
            SpyObject::OnEnd();
            if (next) next->Destroy();
        }
    };
    World world;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 7; ++i) {
        auto* object = i == 1 ? new Remover() : new SpyObject();
        world.layers[0]->AddGameObject(object);
        objects.push_back(object);
    }
    static_cast<Remover*>(objects[1])->next = objects[6];
    world.Frame(1);
    Log().clear();
    for (int i : {4, 1, 3}) objects[static_cast<size_t>(i)]->Destroy();
    world.level->UpdateLayers(0.5f);
    EXPECT_EQ(Log(), (Strings{"OnEnd 4", "Detach 4", "OnEnd 1", "Detach 1", "OnEnd 3", "Detach 3", "OnEnd 6",
                              "Detach 6", "Update 0", "SyncSceneNode 0", "Update 2", "SyncSceneNode 2", "Update 5",
                              "SyncSceneNode 5"}));
    const Engine::TransformationGroup* group = world.layers[0]->GetGroup();
    ASSERT_EQ(group->GetChildCount(), 3);
    EXPECT_EQ(group->GetChild(0), objects[0]->GetTransformationNode());
    EXPECT_EQ(group->GetChild(1), objects[2]->GetTransformationNode());
    EXPECT_EQ(group->GetChild(2), objects[5]->GetTransformationNode());
}

TEST(Brimwork_Lifecycle, ASecondLiveObjectWithAHeldIdIsRefused) {
    World world;
    SpyObject* first = world.Spawn(0);  // id 0
    world.Frame(1);
    GameObject::ResetIdCounter();
    Core::SmartPointer<SpyObject> twin(new SpyObject());  // id 0 again
    world.layers[0]->AddGameObject(twin.Get());
    EXPECT_DEBUG_DEATH(world.Frame(2), "a layer holds a live object with that id");
#ifdef NDEBUG
    std::vector<GameObject*> objects;
    world.layers[0]->GetGameObjects(objects);
    EXPECT_EQ(objects, std::vector<GameObject*>{first});
    EXPECT_EQ(twin->GetLayer(), nullptr);
    EXPECT_EQ(world.layers[0]->GetGroup()->GetChildCount(), 1);
#else
    (void)first;
#endif
}

TEST(Brimwork_Lifecycle, UnloadDetachesEveryObjectOnce) {
    World world;
    SpyObject* a = world.Spawn(0);
    SpyObject* b = world.Spawn(1);
    Core::SmartPointer<GameObject> keepA(a), keepB(b);
    world.Frame(1);
    Log().clear();
    world.level->Unload();
    world.level->Unload();
    EXPECT_EQ(Log(), (Strings{"Detach 0", "Detach 1"}));
    EXPECT_EQ(world.level->GetLayersCount(), 0);
    EXPECT_TRUE(a->IsDestroyed());
    EXPECT_TRUE(b->IsDestroyed());
}

// Mounting links made after an object was detached are cut when it dies,
// both ways (found by fuzzing: a mount kept a pointer to a freed support).
TEST(Brimwork_Lifecycle, AnObjectDetachedEarlierLeavesNoMountingLinkToItWhenItDies) {
    Core::SmartPointer<GameObject> mount(new GameObject()), carrier(new GameObject());
    {
        Core::SmartPointer<GameObject> support(new GameObject());
        support->Detach();
        ASSERT_TRUE(support->Mount(mount.Get()));
        EXPECT_EQ(mount->GetMountSupport(), support.Get());
    }
    EXPECT_EQ(mount->GetMountSupport(), nullptr);
    {
        Core::SmartPointer<GameObject> rider(new GameObject());
        rider->Detach();
        ASSERT_TRUE(carrier->Mount(rider.Get()));
    }
    EXPECT_EQ(carrier->GetMountsCount(), 0);
}

TEST(Brimwork_Lifecycle, MountingMovesBetweenSupportsAndRefusesLoops) {
    Core::SmartPointer<GameObject> a(new GameObject()), b(new GameObject()), c(new GameObject());

    EXPECT_TRUE(b->Mount(a.Get()));
    EXPECT_TRUE(c->Mount(a.Get()));
    EXPECT_EQ(b->GetMountsCount(), 0);  // A left B when it went on C
    EXPECT_EQ(c->GetMount(0), a.Get());
    EXPECT_EQ(a->GetMountSupport(), c.Get());

    EXPECT_TRUE(a->Mount(b.Get()));      // C carries A carries B
    EXPECT_FALSE(b->Mount(c.Get()));     // C on B would make C carry itself
    EXPECT_FALSE(a->Mount(c.Get()));
    EXPECT_FALSE(a->Mount(a.Get()));
    EXPECT_EQ(c->GetMountSupport(), nullptr);
    EXPECT_EQ(a->GetMountsCount(), 1);

    // Twice on one support stays twice; UnMount removes the first entry and
    // the object stays carried by the second.
    Core::SmartPointer<GameObject> d(new GameObject());
    EXPECT_TRUE(c->Mount(d.Get()));
    EXPECT_TRUE(c->Mount(d.Get()));
    EXPECT_EQ(c->GetMountsCount(), 3);
    c->UnMount(d.Get());
    EXPECT_EQ(c->GetMountsCount(), 2);
    EXPECT_EQ(d->GetMountSupport(), c.Get());
    EXPECT_EQ(c->GetMount(5), nullptr);
    // A mount that dies leaves its support's list with all its entries, so
    // the support never reaches it afterwards (AddressSanitizer watches).
    EXPECT_TRUE(c->Mount(d.Get()));
    d.Release();
    EXPECT_EQ(c->GetMountsCount(), 1);

    // Detaching a support frees what it carries; a detached mount leaves it.
    a->Detach();
    EXPECT_EQ(b->GetMountSupport(), nullptr);
    EXPECT_EQ(c->GetMountsCount(), 0);
}

TEST(Brimwork_Lifecycle, ManagedObjectsDieWithTheirHolderWhateverTheirCount) {
    struct Watched : Core::Object {
        ~Watched() override { FrameworkTest::Write("managed gone"); }
    };
    Log().clear();
    Core::SmartPointer<GameObject> holder(new GameObject());
    auto* managed = new Watched();
    managed->AddReference();  // counted elsewhere: the holder deletes it anyway
    holder->AddManagedObject(managed, "thing");
    holder->Detach();
    EXPECT_EQ(Log(), Strings{"managed gone"});
    EXPECT_EQ(holder->GetManagedObjectsCount(), 0);
}

// An object is deleted once, by the first holder it was handed to: handing
// it over again, to the same holder or to another, changes nothing.
TEST(Brimwork_Lifecycle, AnObjectHandedOverTwiceIsDeletedOnce) {
    struct Watched : Core::Object {
        ~Watched() override { FrameworkTest::Write("managed gone"); }
    };
    Log().clear();
    Core::SmartPointer<GameObject> holder(new GameObject());
    Core::SmartPointer<Level> other(new Level());
    auto* managed = new Watched();
    holder->AddManagedObject(managed, "thing");
    holder->AddManagedObject(managed, "again");
    other->AddManagedObject(managed, "elsewhere");
    EXPECT_EQ(holder->GetManagedObjectsCount(), 1);
    holder->Detach();
    other.Release();
    EXPECT_EQ(Log(), Strings{"managed gone"});
    // Once deleted it is no longer managed: a new object at the same place
    // can be handed over again.
    auto* next = new Watched();
    Core::SmartPointer<GameObject> second(new GameObject());
    second->AddManagedObject(next, "next");
    EXPECT_EQ(second->GetManagedObjectsCount(), 1);
    second->Detach();
    EXPECT_EQ(Log(), (Strings{"managed gone", "managed gone"}));
}

// A clone made for a script is the script's until it is handed over; from
// then on the holder alone deletes it, and the script's collector leaves it
// (the sanitizer tree sees a second free).
TEST(Brimwork_Lifecycle, AScriptsCloneHandedOverIsTheHoldersAlone) {
    Core::SmartPointer<Brimwork::Camera> holder(new Brimwork::Camera(60.0f));
    TestSupport::LuaState lua;
    holder->PushToLua(lua);
    lua_setglobal(lua, "holder");
    const int32_t before = Core::Object::GetLiveCount();
    EXPECT_EQ(lua.Run("holder:AddManagedObject(holder:Clone(), 'c') "
                      "local twice = holder:Clone() "
                      "holder:AddManagedObject(twice, 'a') holder:AddManagedObject(twice, 'b')"),
              "");
    EXPECT_EQ(holder->GetManagedObjectsCount(), 2);
    const int32_t handedOver = Core::Object::GetLiveCount();
    EXPECT_GT(handedOver, before);
    lua_gc(lua, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Core::Object::GetLiveCount(), handedOver);  // the collector freed neither
    holder->Detach();
    EXPECT_EQ(holder->GetManagedObjectsCount(), 0);
    lua_gc(lua, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Core::Object::GetLiveCount(), before);
    // A clone the script keeps is still the script's to free.
    EXPECT_EQ(lua.Run("kept = holder:Clone()"), "");
    EXPECT_GT(Core::Object::GetLiveCount(), before);
    EXPECT_EQ(lua.Run("kept = nil"), "");
    lua_gc(lua, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Core::Object::GetLiveCount(), before);
}

// A stream may say its level was unloaded and still name a script: loading
// attaches the script, and letting the level go frees it all the same (its
// unload, already done, is skipped). The leak checker of the sanitized
// build sees a script left behind.
TEST(Brimwork_Lifecycle, ALevelLoadedAsUnloadedFreesItsScriptWhenItGoes) {
    TestSupport::MessageBoxRecorder boxes;  // the script file is not there
    // What a level writes, with the unloaded flag set beside a script name
    // (its own save never pairs them).
    Core::MemoryFile saved;
    Core::WriteObjectVector(saved, std::vector<Core::SmartPointer<Layer>>());
    Core::WriteObjectVector(saved, std::vector<Core::Object*>());
    Math::WriteColor(saved, Math::Color());
    Core::WriteString(saved, std::string_view("level"));
    saved.WriteObject(nullptr);
    Core::WriteBool(saved, true);
    Core::WriteBool(saved, true);
    Core::WriteString(saved, std::string_view("missing.lua"));
    const int32_t before = Core::Object::GetLiveCount();
    {
        Core::SmartPointer<Level> level(new Level());
        Core::MemoryFile in = TestSupport::Reader(TestSupport::Bytes(saved));
        level->Load(in);
        ASSERT_FALSE(in.HasFailed());
        EXPECT_TRUE(level->IsUnloaded());
        EXPECT_NE(level->GetScriptEngine(), nullptr);
    }
    EXPECT_EQ(Core::Object::GetLiveCount(), before);
}

}  // namespace

namespace {

// The transform is written out for speed: it must give the general product's
// bits, signed zeros included.
TEST(Brimwork_Transform, TheWrittenOutTransformEqualsTheGeneralProductBitForBit) {
    using Math::Matrix4x4;
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 10.0f, -37.25f, 1280.0f, 3.3333333f, 1e-8f};
    const float angles[] = {0.0f, -0.0f, 90.0f, 45.0f, -30.0f, 180.0f, 271.5f, 1e-4f};
    uint32_t seed = 12345;
    auto pick = [&seed](const float* list, size_t count) {
        seed = seed * 1103515245u + 12345u;
        return list[(seed >> 16) % count];
    };
    for (int i = 0; i < 20000; ++i) {
        const Math::Vector2D p(pick(values, 10), pick(values, 10));
        const Math::Vector2D c(pick(values, 10), pick(values, 10));
        const float angle = pick(angles, 8);
        const float sx = pick(values, 10), sy = pick(values, 10), z = pick(values, 10);
        const Matrix4x4 general = Matrix4x4::Translation(p.x - c.x, p.y - c.y, z) *
                                  Matrix4x4::Translation(c.x, c.y, 0.0f) * Matrix4x4::RotationZ(angle) *
                                  Matrix4x4::Translation(-c.x, -c.y, 0.0f) * Matrix4x4::Scaling(sx, sy, 1.0f);
        const Matrix4x4 written = GameObject::ComposeTransform(p, c, angle, sx, sy, z);
        ASSERT_EQ(std::memcmp(general.m, written.m, sizeof general.m), 0)
            << "p " << p.x << "," << p.y << " c " << c.x << "," << c.y << " a " << angle << " s " << sx << "," << sy
            << " z " << z;
    }
    // Scale (2, 2) about centre (10, 10) at position (0, 0): the centre stays put.
    const Matrix4x4 m = GameObject::ComposeTransform({0.0f, 0.0f}, {10.0f, 10.0f}, 0.0f, 2.0f, 2.0f, 0.0f);
    const Math::Vector4D q = m * Math::Vector4D(10.0f, 10.0f, 0.0f, 1.0f);
    EXPECT_EQ(q.x, 0.0f + 10.0f);
    EXPECT_EQ(q.y, 10.0f);
}

}  // namespace
