// Level changes: requests, the teardown and the build, traced with spies and
// the game's step observer, input from the test input source, and the real
// collision, physics and sound engines (OpenAL Soft's null backend).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_DynamicObject.h"
#include "input/Input_Keyboard.h"
#include "input/Input_KeyTable.h"
#include "input/Input_Mouse.h"
#include "physics/Physics_PhysicsEngine.h"
#include "physics/Physics_RigidBody.h"
#include "sound/Sound_Engine.h"
#include "support/TestSupport_InputSource.h"
#include "support/TestSupport_SoundFiles.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Brimwork::Game;
using Brimwork::GameObject;
using Brimwork::Level;
using Core::SmartPointer;
using FrameworkTest::Log;
using FrameworkTest::SpyObject;
using FrameworkTest::TestClock;
using FrameworkTest::Write;
using Strings = std::vector<std::string>;

// A level that logs its hooks with its index and can act in them.
class ActingLevel : public FrameworkTest::SpyLevel {
public:
    explicit ActingLevel(uint32_t index) : m_index(index) {}
    // The index is logged before the action runs, so in the log this entry precedes anything the
    // action causes, such as a change request made from inside the hook.
    void OnStart() override {
        Write("Level " + std::to_string(m_index) + " OnStart");
        if (onStart) onStart();
    }
    void OnEnd() override {
        Write("Level " + std::to_string(m_index) + " OnEnd");
        if (onEnd) onEnd();
    }
    // Both hooks are empty unless NamedFactory::setUp fills them; the tests use them to request a
    // level change while a level is starting or ending.
    std::function<void()> onStart;
    std::function<void()> onEnd;

private:
    uint32_t m_index;
};

// Three levels named "Menu", "Play" and "Win", each with one layer and the
// given number of spy objects; setUp may add to a level and give it actions.
class NamedFactory : public Brimwork::LevelFactory {
public:
    uint32_t GetLevelCount() override { return 3; }
    // Logs first so "CreateLevel(n)" comes before anything the build writes; index must be below 3
    // because it indexes NAMES directly. The spies are added before setUp runs, so setUp finds the
    // layer already filled.
    Level* CreateLevel(uint32_t index) override {
        Write("CreateLevel(" + std::to_string(index) + ")");
        auto* level = new ActingLevel(index);
        level->SetName(NAMES[index]);
        level->AddLayer(new Brimwork::Layer(0.0f));
        for (int32_t i = 0; i < objects; ++i) level->GetLayer(0)->AddGameObject(new SpyObject());
        if (setUp) setUp(index, *level);
        return level;
    }
    void ResetPrototypes() override { Write("ResetPrototypes"); }
    // Matching is exact and case-sensitive, so "play" finds nothing; on a miss index is left
    // untouched and false is returned.
    bool GetLevelIndex(const Core::String& name, uint32_t& index) override {
        for (uint32_t i = 0; i < 3; ++i) {
            if (name == NAMES[i]) {
                index = i;
                return true;
            }
        }
        return false;
    }

    // Number of spies per built level; 0 leaves the layer empty so only the level hooks reach the
    // log.
    int32_t objects = 1;
    std::function<void(uint32_t, ActingLevel&)> setUp;
    static constexpr const char* NAMES[3] = {"Menu", "Play", "Win"};
};

// The float argument is ignored; the "step " prefix is what ChangeOfNextFrame filters on.
void RecordStep(const char* step, float) { Write(std::string("step ") + step); }

class Brimwork_LevelChange : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests are skipped when the DISPLAY environment variable is unset, and no game is made
        // then.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        Log().clear();
        // Each test's first spy gets id 0, which the expected strings such as "OnStart 0" depend
        // on.
        GameObject::ResetIdCounter();
        factory = new NamedFactory();
    }
    void TearDown() override {
        // The observer is static, so it is cleared here to keep RecordStep from writing into the
        // next test's log.
        Game::SetStepObserver(nullptr);
        // game stays null when the test was skipped or never called Start.
        if (game) game->Shutdown();
    }
    // The game on its first frame (level 0 built and started) and the log
    // cleared.
    void Start() {
        game = new FrameworkTest::SpyGame(factory, 0);
        TestClock::Step() = 16.0;
        game->UpdateFrame();
        game->UpdateFrame();
        // Clearing the log after both frames leaves tests with only what their own requests cause.
        Log().clear();
    }
    // The log entries of one frame that name level hooks, builds and object
    // starts: what a change does, without the per-frame noise.
    Strings ChangeOfNextFrame() {
        Log().clear();
        game->UpdateFrame();
        Strings kept;
        for (const std::string& entry : Log()) {
            // rfind(prefix, 0) == 0 is a starts-with test, keeping every entry that begins with
            // one of these prefixes.
            const bool keep = entry.rfind("Create", 0) == 0 || entry.rfind("Level", 0) == 0 ||
                              entry.rfind("OnStart", 0) == 0 || entry.rfind("OnEnd", 0) == 0 ||
                              entry.rfind("Detach", 0) == 0 || entry == "ResetPrototypes" ||
                              entry == "step ChangeLevel" || entry == "step Mouse::Update";
            // "Level Update" starts with "Level" but appears every frame, so it is dropped here.
            if (keep && entry != "Level Update") kept.push_back(entry);
        }
        return kept;
    }

    TestClock clock;
    NamedFactory* factory = nullptr;
    SmartPointer<FrameworkTest::SpyGame> game;
};

TEST_F(Brimwork_LevelChange, RequestsOutsideTheLevelsOrWithAnUnknownNameChangeNothing) {
    Start();
    struct Case {
        const char* what;
        std::function<void(Game&)> request;
        int32_t built;  // -1: no change
    };
    const Case cases[] = {
        {"index = count", [](Game& g) { g.GoToLevel(3); }, -1},
        {"index far beyond", [](Game& g) { g.GoToLevel(0xFFFFFFFFu); }, -1},
        {"index = count - 1", [](Game& g) { g.GoToLevel(2); }, 2},
        {"name in another case", [](Game& g) { g.GoToLevelByName("play"); }, -1},
        {"unknown name", [](Game& g) { g.GoToLevelByName("Credits"); }, -1},
        {"exact name", [](Game& g) { g.GoToLevelByName("Play"); }, 1},
        {"restart", [](Game& g) { g.RestartLevel(); }, 1},
    };
    // The cases share one game in order, so each starts where the previous left off: after "index
    // = count - 1" the game is on 2, "exact name" moves it to 1, and "restart" builds 1 again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.request(*game);
        const Strings log = ChangeOfNextFrame();
        // Finds the first build entry of the frame, if any.
        const auto built = std::find_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("CreateLevel", 0) == 0; });
        if (c.built < 0) {
            EXPECT_EQ(built, log.end());
        } else {
            ASSERT_NE(built, log.end());
            EXPECT_EQ(*built, "CreateLevel(" + std::to_string(c.built) + ")");
            EXPECT_EQ(game->GetCurrentLevelIndex(), static_cast<uint32_t>(c.built));
        }
    }
}

TEST_F(Brimwork_LevelChange, TheLastRequestOfAFrameIsBuiltAtTheNextFrameBeforeInputIsSampled) {
    factory->objects = 2;
    Start();
    // Level 0 made two spies, ids 0 and 1, leaving the counter at 2.
    EXPECT_EQ(GameObject::GetIdCounter(), 2u);
    Game::SetStepObserver(&RecordStep);
    game->GoToLevel(1);
    // Only this later request survives: level 1 is never created.
    game->GoToLevel(2);
    EXPECT_EQ(game->GetCurrentLevelIndex(), 0u);  // nothing before the next frame
    // The change is the first step of the frame: objects end in id order, then the level ends,
    // objects detach, prototypes reset, and the new level is built and started, all before the
    // mouse is updated.
    const Strings expected{"step ChangeLevel", "OnEnd 0", "OnEnd 1", "Level 0 OnEnd", "Detach 0", "Detach 1",
                           "ResetPrototypes", "CreateLevel(2)", "Level 2 OnStart", "step Mouse::Update",
                           // The new objects start in the same frame's level pass, ids from 0 again.
                           "OnStart 0", "OnStart 1"};
    EXPECT_EQ(ChangeOfNextFrame(), expected);
    EXPECT_FALSE(game->IsLevelChangePending());
    // With no pending request the change step still runs but does nothing.
    EXPECT_EQ(ChangeOfNextFrame(), (Strings{"step ChangeLevel", "step Mouse::Update"}));
}

TEST_F(Brimwork_LevelChange, RestartBuildsTheLevelAgainWithIdsFromZeroAndEveryStartAgain) {
    factory->objects = 3;
    Start();
    game->RestartLevel();
    const Strings expected{"OnEnd 0",          "OnEnd 1",         "OnEnd 2",   "Level 0 OnEnd", "Detach 0",
                           "Detach 1",         "Detach 2",        "ResetPrototypes", "CreateLevel(0)",
                           "Level 0 OnStart", "OnStart 0",       "OnStart 1", "OnStart 2"};
    EXPECT_EQ(ChangeOfNextFrame(), expected);
    // Three new spies with ids 0, 1 and 2 bring the counter back to 3, showing the restart reset
    // it.
    EXPECT_EQ(GameObject::GetIdCounter(), 3u);
}

TEST_F(Brimwork_LevelChange, ARequestInTheOldLevelsEndRedirectsAndOneInTheNewLevelsStartIsLost) {
    factory->objects = 0;
    factory->setUp = [this](uint32_t index, ActingLevel& level) {
        // Level 0 ends during the change to 1 and redirects it to 2, so level 1 is never built.
        if (index == 0) level.onEnd = [this] { game->GoToLevel(2); };
        // This request, made while level 2 starts, is dropped: nothing is pending afterwards and
        // the next frame builds nothing.
        if (index == 2) level.onStart = [this] { game->GoToLevel(1); };
    };
    Start();
    game->GoToLevel(1);
    const Strings expected{"Level 0 OnEnd", "ResetPrototypes", "CreateLevel(2)", "Level 2 OnStart"};
    EXPECT_EQ(ChangeOfNextFrame(), expected);
    EXPECT_EQ(game->GetCurrentLevelIndex(), 2u);
    EXPECT_FALSE(game->IsLevelChangePending());
    EXPECT_TRUE(ChangeOfNextFrame().empty());
}

TEST_F(Brimwork_LevelChange, AKeyOrButtonHeldAcrossTheChangeReadsUpUntilReleased) {
    TestSupport::FakeInputSource input;
    factory->objects = 0;
    Start();
    Input::Keyboard* keyboard = game->GetKeyboard();
    Input::Mouse* mouse = game->GetMouse();
    ASSERT_TRUE(keyboard && mouse);
    // Passed to SetKey as the left button and read back as mouse button 0.
    constexpr int VK_LBUTTON = 0x01;
    // A new mouse reads nothing until one update finds it at rest.
    game->UpdateFrame();
    input.SetKey('A', true);
    input.SetKey(VK_LBUTTON, true);
    // This frame samples the key and the button as held.
    game->UpdateFrame();
    ASSERT_TRUE(keyboard->IsPressed(Input::KEY_A));
    ASSERT_TRUE(mouse->IsPressed(0));

    game->GoToLevel(1);
    game->UpdateFrame();
    EXPECT_EQ(game->GetCurrentLevelIndex(), 1u);
    // Inputs still held through the change read up in the new level.
    EXPECT_FALSE(keyboard->IsPressed(Input::KEY_A));
    EXPECT_FALSE(mouse->IsPressed(0));
    game->UpdateFrame();  // still held: still nothing
    EXPECT_FALSE(keyboard->IsPressed(Input::KEY_A));
    EXPECT_FALSE(mouse->IsPressed(0));

    // The release has to be sampled by a frame before a new press counts again.
    input.ReleaseAll();
    game->UpdateFrame();
    input.SetKey('A', true);
    input.SetKey(VK_LBUTTON, true);
    game->UpdateFrame();
    EXPECT_TRUE(keyboard->IsPressed(Input::KEY_A));
    EXPECT_TRUE(mouse->IsPressed(0));
}

TEST_F(Brimwork_LevelChange, EngineIdsStartAnewAndEverySoundStops) {
    TestSupport::TempFolder folder;
    // 8820 bytes of 16-bit mono samples are 4410 samples, 0.2 s at 22050 Hz.
    const std::string wav = folder.Write("tone.wav", TestSupport::PcmWav(1, 22050, 16, std::vector<uint8_t>(8820, 0x40)));
    struct Ids {
        uint32_t dynamic;
        uint32_t body;
        uint32_t staticCircle;
    };
    std::vector<Ids> built;
    factory->objects = 0;
    // Runs inside each CreateLevel, so built[0] holds level 0's ids and built[1] holds level 1's.
    factory->setUp = [&built](uint32_t, ActingLevel& level) {
        Game* g = Game::GetInstance();
        Brimwork::Layer* layer = level.GetLayer(0);
        Ids ids{};
        ids.dynamic = g->GetCollisionEngine()->AddObject(new Collision2D::DynamicObject(),
                                                         static_cast<int32_t>(layer->GetCollisionId()),
                                                         Math::Vector2D(0.0f, 0.0f));
        ids.body = g->GetPhysicsEngine()->AddRigidBody(SmartPointer<Physics2D::RigidBody>(new Physics2D::RigidBody()));
        ids.staticCircle = layer->AddStaticCircle(Math::Vector2D(5.0f, 5.0f), 3.0f, 0, 7);
        built.push_back(ids);
    };
    Start();
    SoundEngine* sound = game->GetSoundEngine();
    // Without an open device the sound checks are skipped and only the engine ids are compared.
    const bool audio = sound->IsOpen();
    if (audio) {
        SoundBuffer* buffer = sound->LoadStatic(wav, 1.0f);
        ASSERT_NE(buffer, nullptr);
        SoundSource* source = sound->CreateSource(buffer, false, true);
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(sound->Play(source));
        ASSERT_TRUE(sound->IsPlaying(source));
    }
    game->GoToLevel(1);
    game->UpdateFrame();
    ASSERT_EQ(built.size(), 2u);
    // Equal ids in both builds show that the collision and physics engines, and the layer's static
    // circles, count ids anew after a change.
    EXPECT_EQ(built[1].dynamic, built[0].dynamic);
    EXPECT_EQ(built[1].body, built[0].body);
    EXPECT_EQ(built[1].staticCircle, built[0].staticCircle);
    EXPECT_NE(built[1].dynamic, 0u);
    // Only the new level's single layer is left in the collision engine.
    EXPECT_EQ(game->GetCollisionEngine()->GetLayerCount(), 1);
    if (audio) {
        // The playing source and its buffer were released by the change.
        EXPECT_EQ(sound->GetManagedSourceCount(), 0u);
        EXPECT_EQ(sound->GetLoadedBufferCount(), 0u);
    }
}

TEST_F(Brimwork_LevelChange, ClearingTheWorldEndsTheLevelWithoutBuildingAnother) {
    factory->objects = 2;
    Start();
    game->GoToLevel(2);
    // ClearWorld acts at once, with no frame needed, and drops the pending request to level 2, so
    // nothing is built.
    game->ClearWorld();
    EXPECT_EQ(Log(), (Strings{"OnEnd 0", "OnEnd 1", "Level 0 OnEnd", "Detach 0", "Detach 1", "ResetPrototypes"}));
    EXPECT_EQ(game->GetCurrentLevel(), nullptr);
    // The index stays at 0 even though no level is current.
    EXPECT_EQ(game->GetCurrentLevelIndex(), 0u);
    EXPECT_FALSE(game->IsLevelChangePending());
    // The counter is reset, as it is before a rebuild.
    EXPECT_EQ(GameObject::GetIdCounter(), 0u);
    EXPECT_EQ(game->GetCollisionEngine()->GetLayerCount(), 0);
}

}  // namespace
