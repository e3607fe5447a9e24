// The game's frame and shut-down, traced with spies, a still or stepping
// clock and the game's step observer. Needs a display (Xvfb) for the
// game's window; sound runs on OpenAL Soft's null backend.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "app/Engine_EngineMain.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_CollisionLayer.h"
#include "collision/Collision_Shapes.h"
#include "engine/Engine_SceneGraph.h"
#include "math/Math_Shapes2D.h"
#include "network/Brimwork_KivNet.h"
#include "network/Brimwork_KivPlayer.h"
#include "network/Brimwork_NetMessage.h"
#include <cstdlib>
#include "physics/Physics_PhysicsEngine.h"
#include "physics/Physics_RigidBody.h"
#include "sound/Sound_Engine.h"

// The test program runs no main loop: nothing asks for the game's create
// function.
Core::SmartPointer<Engine::Application> CreateGame() { return {}; }

namespace {

using Brimwork::Game;
using Brimwork::GameObject;
using Brimwork::Layer;
using Brimwork::Level;
using FrameworkTest::Log;
using FrameworkTest::SpyFactory;
using FrameworkTest::SpyGame;
using FrameworkTest::SpyObject;
using FrameworkTest::TestClock;
using FrameworkTest::Write;
using Strings = std::vector<std::string>;

// Filled by RecordStep and emptied in SetUp; holds one time step for each frame step the observer
// saw.
std::vector<float> g_stepDts;

// Logs into the same log as the spies, so steps and hooks appear interleaved in the order they
// ran.
void RecordStep(const char* step, float dt) {
    Write(std::string("step ") + step);
    g_stepDts.push_back(dt);
}

class Brimwork_Game : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        Log().clear();
        g_stepDts.clear();
        // Ids start from 0 in each test, which the shutdown test's id comments rely on.
        GameObject::ResetIdCounter();
    }
    // The observer is static, so it is cleared here to keep it from reaching later tests.
    void TearDown() override { Game::SetStepObserver(nullptr); }

    TestClock m_clock;
};

TEST_F(Brimwork_Game, FirstFrameStartsTheLevelAndTheSecondRunsTheFixedOrder) {
    auto* factory = new SpyFactory(1, 1);
    // Places one spy object in layer 0, the source of the per-object entries tagged 0.
    factory->setUp = [](Level& level) { level.GetLayer(0)->AddGameObject(new SpyObject()); };
    Core::SmartPointer<SpyGame> game(new SpyGame(factory, 0));
    Game::SetStepObserver(&RecordStep);

    // Every clock reading moves on 16 ms: the frame's one reading after the
    // level was built is a loop of 16 ms.
    TestClock::Step() = 16.0;
    game->UpdateFrame();
    // The observer is already set, yet the first frame logs no steps: it only builds and starts
    // the level.
    EXPECT_EQ(Log(), (Strings{"CreateLevel(0)", "OnGameStart", "Level OnStart"}));

    Log().clear();
    game->UpdateFrame();
    const Strings expected{
        "step ProcessReplayWrite", "step ProcessReplayRead", "step ProcessFileRequests", "step ClearFileRequest",
        "step ChangeLevel", "step Mouse::Update", "step Keyboard::Update", "step PlayReplayFrame", "step HUD::Update",
        "step RecordReplayFrame", "step OnPreUpdate", "OnPreUpdate", "step Level::UpdateLayers", "Level Update",
        "OnStart 0", "Update 0", "SyncSceneNode 0", "step Level::PostUpdateLayers", "PostUpdate 0",
        "step Level::LateUpdateLayers", "LateUpdate 0", "step PhysicsEngine::Update", "step CollisionEngine::Update",
        "step OnPostCollision", "OnPostCollision", "step PhysicsEngine::PostCollisionUpdate", "step KivNet::Update",
        "step RefreshOnlineSessions", "step Level::UpdateTransforms", "step SceneGraph::UpdateScene",
        "step SceneGraph::ClearScreen", "step Level::Render", "step HUD::FlushRenderQueue"};
    EXPECT_EQ(Log(), expected);
    // One observed step per entry in the fixed order, and each receives the same 16 ms loop as
    // 0.016 seconds.
    ASSERT_EQ(g_stepDts.size(), static_cast<size_t>(Game::FRAME_STEP_COUNT));
    for (float dt : g_stepDts) EXPECT_EQ(dt, 0.016f);
    // The frame's update made the game's scene graph the current one.
    EXPECT_EQ(Engine::SceneGraph::GetCurrent(), game->GetSceneGraph());
    game->Shutdown();
}

TEST_F(Brimwork_Game, AFrameOfZeroMillisecondsRunsNothing) {
    Core::SmartPointer<SpyGame> game(new SpyGame(new SpyFactory(), 0));
    // The first frame builds the level before the observer is set, so only the later frames are
    // traced.
    game->UpdateFrame();
    Game::SetStepObserver(&RecordStep);
    Log().clear();
    // The clock stands still: every later frame lasts 0 ms.
    game->UpdateFrame();
    game->UpdateFrame();
    EXPECT_TRUE(Log().empty());
    game->Shutdown();
}

TEST_F(Brimwork_Game, AStartIndexOutsideTheLevelsStartsLevelZero) {
    struct Case {
        uint32_t start;
        uint32_t expected;
    };
    // Two levels: start 1 is kept, while 2 and 7 lie outside the levels and fall back to 0.
    for (const Case c : {Case{1, 1}, Case{2, 0}, Case{7, 0}}) {
        SCOPED_TRACE(c.start);
        Log().clear();
        Core::SmartPointer<SpyGame> game(new SpyGame(new SpyFactory(2), c.start));
        EXPECT_EQ(game->GetStartLevelIndex(), c.expected);
        // No level exists until the first frame creates one.
        EXPECT_EQ(game->GetCurrentLevel(), nullptr);
        game->UpdateFrame();
        EXPECT_EQ(Log().front(), "CreateLevel(" + std::to_string(c.expected) + ")");
        EXPECT_EQ(game->GetCurrentLevelIndex(), c.expected);
        game->Shutdown();
    }
}

struct Watched : Core::Object {
    // Logs on deletion, which places the managed objects' deletion in the shutdown order.
    ~Watched() override { Write("managed object deleted"); }
};

TEST_F(Brimwork_Game, ShutDownEndsTheLevelThenDeletesManagedObjectsBeforeTheEngines) {
    auto* factory = new SpyFactory(1, 2);
    factory->setUp = [](Level& level) {
        Core::SmartPointer<SpyObject> a(new SpyObject()), b(new SpyObject()), c(new SpyObject());
        level.GetLayer(1)->AddGameObject(a.Get());  // id 0
        // Within layer 0 the end and detach hooks run with id 1 before id 2, although id 2 was
        // added first; layer 1's object comes last.
        level.GetLayer(0)->AddGameObject(c.Get());  // id 2, added first
        level.GetLayer(0)->AddGameObject(b.Get());  // id 1
    };
    Core::SmartPointer<SpyGame> game(new SpyGame(factory, 0));
    game->AddManagedObject(new Watched(), "watched");
    TestClock::Step() = 16.0;
    game->UpdateFrame();
    // Two 16 ms frames start the level and run one full update before shutting down.
    game->UpdateFrame();
    // The observer is set only now, so the log holds the shutdown steps alone.
    Game::SetStepObserver(&RecordStep);
    Log().clear();
    game->Shutdown();
    const Strings expected{"step delete HUD",
                           "step KivNet::Shutdown",
                           "OnEnd 1",
                           "OnEnd 2",
                           "OnEnd 0",
                           "Level OnEnd",
                           "OnGameEnd",
                           "step Level::Unload",
                           "Detach 1",
                           "Detach 2",
                           "Detach 0",
                           "step DeleteCollisionAssets",
                           "step release LevelFactory",
                           "step delete managed objects",
                           "managed object deleted",
                           "step delete KivNet",
                           "step delete SoundEngine",
                           "step delete PhysicsEngine",
                           "step delete CollisionEngine"};
    EXPECT_EQ(Log(), expected);
    // Shutdown releases the level, the HUD and each engine, so every getter returns null
    // afterwards.
    EXPECT_EQ(game->GetCurrentLevel(), nullptr);
    EXPECT_EQ(game->GetHUD(), nullptr);
    EXPECT_EQ(game->GetCollisionEngine(), nullptr);
    EXPECT_EQ(game->GetPhysicsEngine(), nullptr);
    EXPECT_EQ(game->GetSoundEngine(), nullptr);
    EXPECT_EQ(game->GetNetworkEngine(), nullptr);
}

TEST_F(Brimwork_Game, ShutDownWithoutALevelSkipsTheEndHooksAndStillDeletesTheEngines) {
    Core::SmartPointer<SpyGame> game(new SpyGame(new SpyFactory(), 0));
    Game::SetStepObserver(&RecordStep);
    game->Shutdown();
    // With no level built, the end hooks, Level::Unload and the detaches are skipped, while every
    // delete step still runs in the same order.
    const Strings expected{"step delete HUD",       "step KivNet::Shutdown",       "step DeleteCollisionAssets",
                           "step release LevelFactory", "step delete managed objects", "step delete KivNet",
                           "step delete SoundEngine", "step delete PhysicsEngine",  "step delete CollisionEngine"};
    EXPECT_EQ(Log(), expected);
}

TEST_F(Brimwork_Game, AManagedObjectNeverDetachedLeavesTheEnginesBeforeTheyGo) {
    Core::SmartPointer<SpyGame> game(new SpyGame(new SpyFactory(), 0));
    // An object with a collision object and a body, handed over without
    // ever joining a layer: it detaches itself when the game deletes it.
    auto* object = new GameObject();
    Collision2D::CollisionEngine* collision = game->GetCollisionEngine();
    const int32_t layer = collision->AddLayer();
    auto* circle = new Collision2D::StaticCollisionCircle();
    circle->SetCircle(new Math::Circle2D(Math::Vector2D(0.0f, 0.0f), 4.0f));
    // The collision id is the one the engine handed out, and the physics id below comes from the
    // physics engine the same way.
    object->SetCollisionId(collision->AddObject(circle, layer, Math::Vector2D(0.0f, 0.0f)));
    ASSERT_NE(object->GetCollisionId(), 0u);
    Physics2D::PhysicsEngine* physics = game->GetPhysicsEngine();
    object->SetPhysicsId(physics->AddRigidBody(Core::SmartPointer<Physics2D::RigidBody>(new Physics2D::RigidBody())));
    ASSERT_NE(object->GetPhysicsId(), 0u);
    // The object joins the managed list alone, never a layer, so only its deletion during shutdown
    // detaches it.
    game->AddManagedObject(object, "loose");
    // Under AddressSanitizer a deleted engine reached here would fail the run.
    game->Shutdown();
    EXPECT_EQ(game->GetCollisionEngine(), nullptr);
}

TEST_F(Brimwork_Game, TheMasterVolumeIsClampedToZeroToTen) {
    Core::SmartPointer<SpyGame> game(new SpyGame(new SpyFactory(), 0));
    // Without an open audio device the volume cannot be tested, so the test is skipped.
    if (!game->GetSoundEngine()->IsOpen()) GTEST_SKIP() << "no audio device";
    const float cases[][2] = {{12.0f, 10.0f}, {10.0f, 10.0f}, {3.5f, 3.5f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        game->SetMasterVolume(c[0]);
        EXPECT_EQ(game->GetMasterVolume(), c[1]) << c[0];
    }
    game->Shutdown();
}

TEST(Brimwork_GameNames, OnlyAnExactDotExeIsStripped) {
    const char* cases[][2] = {{"pyrdon.exe", "pyrdon"}, {"PYRDON.EXE", "PYRDON.EXE"}, {"pyrdon", "pyrdon"},
                              {".exe", ""},            {"a.exe.exe", "a.exe"},     {"exe", "exe"}};
    // The match is case-sensitive and strips one trailing ".exe" only, so ".exe" becomes empty and
    // "a.exe.exe" keeps one.
    for (const auto& c : cases) EXPECT_EQ(Game::StripExecutableExtension(c[0]), c[1]) << c[0];
}

// A game that logs the network hooks it receives.
class NetworkSpyGame : public SpyGame {
public:
    using SpyGame::SpyGame;
    bool OnPlayerJoinRequest(Brimwork::KivPlayer*) override {
        Write("OnPlayerJoinRequest");
        // The join request returns whatever the test sets here.
        return answer;
    }
    void OnSessionRefused(int32_t code) override { Write("OnSessionRefused " + std::to_string(code)); }
    void OnSessionJoined() override { Write("OnSessionJoined"); }
    void OnSessionHosted() override { Write("OnSessionHosted"); }
    void OnSessionLost() override { Write("OnSessionLost"); }
    void OnPlayerJoined(Brimwork::KivPlayer*) override { Write("OnPlayerJoined"); }
    void OnPlayerLeft(Brimwork::KivPlayer*) override { Write("OnPlayerLeft"); }
    void OnTextMessage(Brimwork::KivPlayer*, const Core::String& text) override { Write("OnTextMessage " + text.ToStd()); }
    void OnDataMessage(Brimwork::KivPlayer*, int32_t type, int32_t size, const uint8_t*) override {
        Write("OnDataMessage " + std::to_string(type) + " " + std::to_string(size));
    }
    bool answer = true;
};

TEST_F(Brimwork_Game, NetworkEventsReachTheirHooks) {
    using namespace Brimwork;
    Core::SmartPointer<NetworkSpyGame> game(new NetworkSpyGame(new SpyFactory(), 0));
    const uint8_t refused[4] = {0xFE, 0xFF, 0xFF, 0xFF};  // -2
    // An answer of 7 still reaches the refused hook, with code 0.
    const uint8_t accepted[4] = {7, 0, 0, 0};
    const uint8_t data[3] = {1, 2, 3};
    struct Case {
        Core::SmartPointer<NetMessage> message;
        bool result;
        const char* hook;
    };
    // With the answer false, the join request case expects OnNetworkEvent to return false.
    game->answer = false;
    const Case cases[] = {
        {new NetMessage(NET_EVENT_SESSION_HOSTED), true, "OnSessionHosted"},
        {new NetMessage(NET_EVENT_SESSION_JOINED), true, "OnSessionJoined"},
        {new NetPlayerMessage(NET_EVENT_JOIN_REQUEST, nullptr), false, "OnPlayerJoinRequest"},
        {new NetDataMessage(NET_EVENT_JOIN_ANSWER, 0, 0, refused, nullptr), true, "OnSessionRefused -2"},
        {new NetDataMessage(NET_EVENT_JOIN_ANSWER, 0, 0, accepted, nullptr), true, "OnSessionRefused 0"},
        {new NetPlayerMessage(NET_EVENT_PLAYER_JOINED, nullptr), true, "OnPlayerJoined"},
        {new NetPlayerMessage(NET_EVENT_PLAYER_LEFT, nullptr), true, "OnPlayerLeft"},
        {new NetTextMessage("hello", nullptr), true, "OnTextMessage hello"},
        {new NetDataMessage(NET_EVENT_DATA_RECEIVED, 42, 3, data, nullptr), true, "OnDataMessage 42 3"},
        {new NetMessage(NET_EVENT_SESSION_LOST), true, "OnSessionLost"},
        {new NetMessage(99), true, nullptr},
    };
    for (const Case& c : cases) {
        Log().clear();
        // OnNetworkEvent is static and reaches the live game's hooks.
        EXPECT_EQ(Game::OnNetworkEvent(c.message.Get()), c.result);
        // A message of unknown type 99 returns true and reaches no hook.
        EXPECT_EQ(Log(), c.hook ? Strings{c.hook} : Strings{});
    }
    game->Shutdown();
    game.Release();
    Core::SmartPointer<NetMessage> late(new NetMessage(NET_EVENT_SESSION_HOSTED));
    // Once the game is shut down and released, an event returns false.
    EXPECT_FALSE(Game::OnNetworkEvent(late.Get()));  // no game
}

}  // namespace

namespace {

TEST_F(Brimwork_Game, CollisionDataShowsEachStaticShapeOnceAndSkipsRemovedSlots) {
    Core::SmartPointer<SpyGame> game(new SpyGame(new SpyFactory(), 0));
    game->UpdateFrame();
    Layer* layer = game->GetCurrentLevel()->GetLayer(0);
    const Math::Vector2D origin(0.0f, 0.0f);
    const uint32_t first = layer->AddStaticCircle(origin, 5.0f, 1, 10);
    const uint32_t second = layer->AddStaticCircle(Math::Vector2D(20.0f, 0.0f), 6.0f, 1, 11);
    layer->AddStaticCircle(Math::Vector2D(40.0f, 0.0f), 7.0f, 1, 12);
    layer->AddStaticLineSegment(origin, Math::Vector2D(10.0f, 10.0f), 255, 13);
    ASSERT_NE(first, 0u);
    // Removing the second circle leaves an empty slot in the engine, which the display must skip.
    game->GetCollisionEngine()->RemoveObject(second);  // an emptied slot

    layer->SetVisibleCollisionData(true);
    // The first and third circles and the line are shown; the removed circle is not.
    EXPECT_EQ(layer->GetCollisionDisplayCount(), 3u);  // two circles and the line
    // The display objects are queued as additions until the layer's next update.
    EXPECT_EQ(layer->GetPendingAdditionsCount(), 3u);
    layer->SetVisibleCollisionData(true);  // nothing shown twice
    EXPECT_EQ(layer->GetCollisionDisplayCount(), 3u);
    layer->AddStaticCircle(Math::Vector2D(60.0f, 0.0f), 8.0f, 1, 14);
    // Only the circle added since the last call gets a new display, raising the count from 3 to 4.
    layer->SetVisibleCollisionData(true);  // only the new shape
    EXPECT_EQ(layer->GetCollisionDisplayCount(), 4u);

    layer->Update(0.0f);
    // The update adds the four queued displays as game objects.
    EXPECT_EQ(layer->GetGameObjectsCount(), 4);
    layer->SetVisibleCollisionData(false);
    EXPECT_EQ(layer->GetCollisionDisplayCount(), 0u);
    // Hiding the data clears the displays, and the next update removes their objects from the
    // layer.
    layer->Update(0.0f);
    EXPECT_EQ(layer->GetGameObjectsCount(), 0);
    game->Shutdown();
}

}  // namespace
