// Saved games and replays through the game's own frame: the files land in
// the "Saves" folder beside the test program (made and removed here, as the
// program itself never makes it), input comes from the test input source,
// the clock is the tests' own, and the collision, physics and sound engines
// are the real ones (OpenAL Soft's null backend). Needs a display (Xvfb) for
// the game's window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "FrameworkTestSupport.h"
#include "SpriteTestSupport.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_DynamicObject.h"
#include "core/Core_Bytes.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Jukebox.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_Sound.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "framework/Brimwork_Text.h"
#include "input/Input_KeyTable.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "input/Input_MouseImp.h"
#include "network/Brimwork_KivNet.h"
#include "pal/PAL_FileSystem.h"
#include "physics/Physics_PhysicsEngine.h"
#include "physics/Physics_RigidBody.h"
#include "sound/Sound_Engine.h"
#include "support/TestSupport_FixtureFiles.h"
#include "support/TestSupport_InputSource.h"
#include "support/TestSupport_Loopback.h"
#include "support/TestSupport_Objects.h"
#include "support/TestSupport_SoundFiles.h"
#include "support/TestSupport_Streams.h"
#include "support/TestSupport_TempFolder.h"

namespace SavedGameTest {

// Moves right while the right arrow is down and follows the cursor's x, so
// a replay's keys and mouse show in its position. Registered, so that a
// restored game makes the same class.
class Mover : public Brimwork::GameObject {
    CORE_DECLARE_OBJECT(Mover)
public:
    void Update(float dt) override {
        Brimwork::Game* game = Brimwork::Game::GetInstance();
        Input::Keyboard* keyboard = game ? game->GetKeyboard() : nullptr;
        if (keyboard && keyboard->IsPressed(Input::KEY_RIGHT)) SetPositionX(GetPositionX() + 100.0f * dt);
        Input::Mouse* mouse = game ? game->GetMouse() : nullptr;
        if (mouse && mouse->IsPressed(0)) SetPositionY(GetPositionY() + static_cast<float>(mouse->GetPositionX()) * dt);
    }
    // The next mover loaded takes that many milliseconds of the tests' clock.
    static double& LoadDelay() {
        static double delay = 0.0;
        return delay;
    }
    void Load(Core::File& file) override {
        GameObject::Load(file);
        FrameworkTest::TestClock::Now() += LoadDelay();
        LoadDelay() = 0.0;
    }
};

CORE_IMPLEMENT_OBJECT(Mover, "SavedGameTest::Mover")

}  // namespace SavedGameTest

namespace {

using Brimwork::Game;
using Brimwork::GameObject;
using Brimwork::Layer;
using Brimwork::Level;
using Core::SmartPointer;
using FrameworkTest::TestClock;
using SavedGameTest::Mover;
using Names = std::vector<Core::String>;

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_RIGHT = 0x27;

std::string SavesPath() { return PAL::GetExecutableDirectory().ToStd() + "/Saves"; }

// The "Saves" folder beside the program, empty at the start and gone at the
// end.
class SavesFolder {
public:
    SavesFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(SavesPath(), ignored);
        std::filesystem::create_directories(SavesPath());
    }
    ~SavesFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(SavesPath(), ignored);
    }
    SavesFolder(const SavesFolder&) = delete;
    SavesFolder& operator=(const SavesFolder&) = delete;

    std::string File(const std::string& name) const { return SavesPath() + "/" + name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }
    std::vector<uint8_t> Read(const std::string& name) const { return TestSupport::ReadBytes(File(name)); }
};

using TestSupport::Bytes;

// One layer of movers in a row, each with a body drifting right and a
// dynamic collision object, and a camera; the level's clear colour marks
// it as the one built here.
class MoverFactory : public Brimwork::LevelFactory {
public:
    uint32_t GetLevelCount() override { return levels; }
    Level* CreateLevel(uint32_t index) override {
        Game* game = Game::GetInstance();
        auto* level = new (__FILE__, __LINE__) Level();
        level->SetName(Core::String(index == 0 ? "movers" : ("movers" + std::to_string(index)).c_str()));
        auto* layer = new (__FILE__, __LINE__) Layer(0.0f);
        level->AddLayer(layer);
        Mover* first = nullptr;
        for (int32_t i = 0; i < movers; ++i) {
            auto* mover = new (__FILE__, __LINE__) Mover();
            mover->SetName("mover");
            mover->SetPositionXY(10.0f * static_cast<float>(i), 5.0f);
            if (bodies) {
                mover->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 1.0f, Math::Vector2D()), 0);
                mover->SetVelocity(Math::Vector2D(1.0f + static_cast<float>(i), 0.0f));
            }
            if (collisions) {
                const uint32_t id = game->GetCollisionEngine()->AddObject(
                    new Collision2D::DynamicObject(), static_cast<int32_t>(layer->GetCollisionId()), mover->GetPosition());
                mover->SetCollisionId(id);
            }
            layer->AddGameObject(mover);
            // The first mover carries the others.
            if (mounts && i > 0) first->Mount(mover);
            if (i == 0) first = mover;
        }
        if (camera) layer->AddGameObject(new (__FILE__, __LINE__) Brimwork::Camera());
        return level;
    }
    uint32_t levels = 1;
    int32_t movers = 3;
    bool bodies = false;
    bool collisions = false;
    bool camera = true;
    bool mounts = false;
};

// What a frame shows of the world: every live object's id, position and
// collision id, and the id counter.
struct WorldState {
    struct Entry {
        uint32_t id;
        float x, y;
        uint32_t collisionId;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> objects;
    uint32_t idCounter = 0;
    bool operator==(const WorldState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const WorldState& state) {
    out << "counter " << state.idCounter << ":";
    for (const auto& e : state.objects) out << " [" << e.id << " " << e.x << "," << e.y << " c" << e.collisionId << "]";
    return out;
}

WorldState Snapshot(Game& game) {
    WorldState state;
    state.idCounter = GameObject::GetIdCounter();
    if (Level* level = game.GetCurrentLevel()) {
        std::vector<GameObject*> objects;
        level->GetGameObjects(objects);
        for (GameObject* o : objects)
            state.objects.push_back({o->GetID(), o->GetPositionX(), o->GetPositionY(), o->GetCollisionId()});
    }
    return state;
}

class Brimwork_SavedGames : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        GameObject::ResetIdCounter();
        factory = new MoverFactory();
        TestClock::Step() = 0.0;
    }
    void TearDown() override {
        Game::SetStepObserver(nullptr);
        if (game) game->Shutdown();
        game.Release();
    }

    void Start() {
        game = new FrameworkTest::SpyGame(factory, 0);
        // The first frame builds the level and the next measures no time
        // yet; in the third the objects join their layer.
        for (int i = 0; i < 3; ++i) Frame(16.0);
    }
    // One main-loop iteration that the clock makes last ms milliseconds;
    // the next frame's dt is its length.
    void Frame(double ms) {
        TestClock::Now() += ms;
        game->UpdateFrame();
    }

    TestClock clock;
    MoverFactory* factory = nullptr;
    SmartPointer<FrameworkTest::SpyGame> game;
};

// ---------------------------------------------------------------- listings

TEST_F(Brimwork_SavedGames, ListingsSortTheFolderAndSplitReplaysFromSavedGames) {
    SavesFolder saves;
    for (const char* name : {"x_replaydata", "a_gameSaved", "gameSaved_OnReplayStart", "b"})
        TestSupport::WriteBytes(saves.File(name), std::vector<uint8_t>{1});
    std::filesystem::create_directories(saves.File("folder_replayData"));
    Start();

    Names files;
    game->ListSaveFiles(files);
    EXPECT_EQ(files, (Names{"a_gameSaved", "b", "gameSaved_OnReplayStart", "x_replaydata"}));
    Names replays{"stale"};
    game->ListReplayFiles(replays);
    EXPECT_EQ(replays, (Names{"x"}));
    Names games{"stale"};
    game->ListSavedGames(games);
    EXPECT_EQ(games, (Names{"b", "gameSaved_OnReplayStart"}));
}

TEST_F(Brimwork_SavedGames, WithoutASavesFolderNothingIsListedOrWrittenAndNoFolderIsMade) {
    std::error_code ignored;
    std::filesystem::remove_all(SavesPath(), ignored);
    Start();
    Names list{"stale"};
    game->ListSavedGames(list);
    EXPECT_TRUE(list.empty());
    game->ListReplayFiles(list);
    EXPECT_TRUE(list.empty());

    const WorldState before = Snapshot(*game);
    game->RequestSave("one");
    Frame(16.0);
    game->StartReplayRecording("rec");
    Frame(16.0);
    game->StopReplayRecording();
    Frame(16.0);
    EXPECT_FALSE(std::filesystem::exists(SavesPath()));
    game->RequestLoad("one");
    Frame(16.0);
    // Nothing opened: the world goes on untouched.
    ASSERT_NE(game->GetCurrentLevel(), nullptr);
    EXPECT_EQ(Snapshot(*game).objects.size(), before.objects.size());
    game->StartReplay("rec");
    Frame(16.0);
    EXPECT_FALSE(game->IsReplaying());  // no data file: called off
    EXPECT_FALSE(std::filesystem::exists(SavesPath()));
}

// ---------------------------------------------------------------- requests

TEST_F(Brimwork_SavedGames, OnlyBareNamesOfTheSavesFolderAreRequested) {
    Start();
    struct Case {
        const char* name;
        bool taken;
    };
    const Case cases[] = {
        {"game1", true}, {"with space.sav", true}, {"..hidden", true}, {"", false},        {".", false},
        {"..", false},   {"../up", false},         {"a/b", false},      {"..\\up", false}, {"C:\\x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->StartReplay("");  // refused too: leaves no request behind
        game->RequestSave(c.name);
        EXPECT_EQ(game->GetFileRequest(), c.taken ? Brimwork::FILE_REQUEST_SAVE : Brimwork::FILE_REQUEST_NONE);
        game->RequestLoad(c.name);
        EXPECT_EQ(game->GetFileRequest(), c.taken ? Brimwork::FILE_REQUEST_LOAD : Brimwork::FILE_REQUEST_NONE);
        Frame(16.0);  // carries the request out (nothing to open) and clears it
        game->StartReplayRecording(c.name);
        EXPECT_EQ(game->IsRecording(), c.taken);
        game->StopReplayRecording();
        EXPECT_FALSE(game->IsRecording());
        Frame(16.0);
        EXPECT_FALSE(game->IsReplaying());
    }
    Core::String path;
    ASSERT_TRUE(game->GetSavePath("slot", path));
    EXPECT_EQ(path, game->GetDirectory() + "\\Saves\\slot");
}

TEST_F(Brimwork_SavedGames, ANetworkGameRefusesSavesLoadsAndReplayFiles) {
    SavesFolder saves;
    // The tests' clock stands still within a frame: the network step ends
    // although its time budget never shows as spent.
    Start();
    Brimwork::KivNet* network = game->GetNetworkEngine();
    Brimwork::KivNetSettings settings;
    settings.localAddress = "127.0.0.1";
    settings.bindAddress = "127.0.0.1";
    settings.broadcastAddress = "127.255.255.255";
    settings.discoveryPort = TestSupport::FreeDatagramPort();
    network->SetSettings(settings);
    ASSERT_TRUE(network->Start(true, &Game::OnNetworkEvent, Core::String("session"), Core::String(), 100, 100, 20,
                               settings.discoveryPort, 0));
    ASSERT_TRUE(network->Host(Core::String("host"), 4, 1, 0.25f));
    ASSERT_TRUE(network->IsNetworkGame());

    game->RequestSave("slot");
    EXPECT_EQ(game->GetFileRequest(), Brimwork::FILE_REQUEST_NONE);
    game->RequestLoad("slot");
    EXPECT_EQ(game->GetFileRequest(), Brimwork::FILE_REQUEST_NONE);
    // A recording runs but saves no start and writes no data.
    game->StartReplayRecording("rec");
    EXPECT_TRUE(game->IsRecording());
    Frame(16.0);
    game->StopReplayRecording();
    EXPECT_FALSE(game->IsRecording());
    EXPECT_EQ(game->GetFileRequest(), Brimwork::FILE_REQUEST_NONE);
    // A playback starts nothing and ends at its first frame.
    game->StartReplay("rec");
    EXPECT_TRUE(game->IsReplaying());
    EXPECT_EQ(game->GetFileRequest(), Brimwork::FILE_REQUEST_NONE);
    Frame(16.0);
    EXPECT_FALSE(game->IsReplaying());
    Frame(16.0);
    EXPECT_TRUE(std::filesystem::is_empty(SavesPath()));
    ASSERT_NE(game->GetCurrentLevel(), nullptr);
    network->Shutdown();
}

// ------------------------------------------------------------ saved games

struct DtTrace {
    static void Observe(const char* step, float dt) {
        if (std::strcmp(step, "OnPreUpdate") == 0) Dts().push_back(dt);
    }
    static std::vector<float>& Dts() {
        static std::vector<float> dts;
        return dts;
    }
};


TEST_F(Brimwork_SavedGames, SaveLoadSaveGivesTheSameBytes) {
    factory->bodies = true;
    factory->collisions = true;
    Start();
    for (int i = 0; i < 5; ++i) Frame(16.0);
    game->SetTitle("saved title");

    Core::MemoryFile first;
    game->Save(first);
    ASSERT_FALSE(first.HasFailed());
    const WorldState saved = Snapshot(*game);

    game->ClearWorld();
    Core::MemoryFile in(first.GetBuffer().GetData(), first.GetBuffer().GetSize());
    ASSERT_TRUE(game->LoadSavedGame(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(Snapshot(*game), saved);
    EXPECT_EQ(game->GetTitle(), "saved title");

    Core::MemoryFile second;
    game->Save(second);
    EXPECT_EQ(Bytes(second), Bytes(first));
}

// Mounts are plain links: each object of a saved game is held by its layer's
// lists, mounted or not, so a loaded world that is cleared again leaves
// nothing behind. The first load makes what the game keeps from then on.
TEST_F(Brimwork_SavedGames, MountedObjectsComeBackCarriedAndLeaveNothingOnceCleared) {
    factory->mounts = true;
    Start();
    Core::MemoryFile saved;
    game->Save(saved);
    ASSERT_FALSE(saved.HasFailed());
    game->ClearWorld();
    std::vector<int32_t> live;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Core::MemoryFile in(saved.GetBuffer().GetData(), saved.GetBuffer().GetSize());
        ASSERT_TRUE(game->LoadSavedGame(in));
        std::vector<GameObject*> objects;
        game->GetCurrentLevel()->GetGameObjects(objects);
        ASSERT_EQ(objects.size(), 4u);
        ASSERT_EQ(objects[0]->GetMountsCount(), 2);
        for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(objects[0]->GetMount(i)->GetMountSupport(), objects[0]);
        const float x = objects[1]->GetPositionX();
        objects[0]->SetPositionX(objects[0]->GetPositionX() + 5.0f);
        EXPECT_EQ(objects[1]->GetPositionX(), x + 5.0f);
        Frame(16.0);
        game->ClearWorld();
        live.push_back(Core::Object::GetLiveCount());
    }
    EXPECT_EQ(live[1], live[0]);
    EXPECT_EQ(live[2], live[0]);
}

TEST_F(Brimwork_SavedGames, ALoadAtFrame150RestoresTheWorldOfTheSaveAtFrame100) {
    SavesFolder saves;
    factory->bodies = true;
    factory->collisions = true;
    // Every reading of the clock moves it on by a millisecond, so the frame
    // after the load measures a real duration.
    TestClock::Step() = 1.0;
    Start();
    for (int frame = 2; frame < 100; ++frame) Frame(16.0);
    game->RequestSave("slot");
    Frame(16.0);  // frame 100 is saved at its start
    ASSERT_TRUE(saves.Exists("slot"));
    for (int frame = 101; frame < 150; ++frame) Frame(16.0);
    const WorldState later = Snapshot(*game);

    game->RequestLoad("slot");
    // The load takes half a second; the frame after it must not see that.
    Mover::LoadDelay() = 500.0;
    DtTrace::Dts().clear();
    Game::SetStepObserver(&DtTrace::Observe);
    Frame(16.0);  // frame 150 loads
    const WorldState loaded = Snapshot(*game);
    Frame(16.0);
    Game::SetStepObserver(nullptr);
    EXPECT_EQ(Mover::LoadDelay(), 0.0);
    ASSERT_EQ(DtTrace::Dts().size(), 2u);
    EXPECT_GT(DtTrace::Dts()[1], 0.0f);
    EXPECT_LT(DtTrace::Dts()[1], 0.050f);

    EXPECT_NE(loaded, later);
    // Ids, collision ids and the counter are those of the save; the bodies
    // moved their objects on from the saved positions in the frame's step.
    ASSERT_EQ(loaded.objects.size(), 4u);
    EXPECT_EQ(loaded.idCounter, 4u);
    std::vector<GameObject*> objects;
    game->GetCurrentLevel()->GetGameObjects(objects);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.objects[i].id, i);
        EXPECT_NE(loaded.objects[i].collisionId, 0u);
        EXPECT_EQ(loaded.objects[i].collisionId, later.objects[i].collisionId);
        ASSERT_NE(objects[i]->GetPhysicsId(), 0u);
        const auto body = game->GetPhysicsEngine()->GetRigidBody(objects[i]->GetPhysicsId());
        ASSERT_TRUE(body);
        EXPECT_EQ(body->GetData(), objects[i]);
    }
    // Each body drifts at its own speed: after the save at frame 100 and
    // one step after the load the objects stand between the save's place
    // and frame 150's.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_LT(loaded.objects[i].x, later.objects[i].x);
        EXPECT_GT(loaded.objects[i].x, 10.0f * static_cast<float>(i));
    }
}

TEST_F(Brimwork_SavedGames, ALoadedGameAtFrameNAndARunToFrameNAgree) {
    SavesFolder saves;
    factory->bodies = true;
    Start();
    for (int frame = 0; frame < 10; ++frame) Frame(16.0);
    // The world steps that follow the save, and as many after the load (the
    // tests' clock stands still within a frame, so the frame after a load
    // measures no time and steps nothing).
    DtTrace::Dts().clear();
    Game::SetStepObserver(&DtTrace::Observe);
    game->RequestSave("slot");
    for (int frame = 0; frame < 6; ++frame) Frame(16.0);
    const WorldState run = Snapshot(*game);
    const size_t steps = DtTrace::Dts().size();
    game->RequestLoad("slot");
    DtTrace::Dts().clear();
    for (int frame = 0; frame < 12 && DtTrace::Dts().size() < steps; ++frame) Frame(16.0);
    Game::SetStepObserver(nullptr);
    EXPECT_EQ(DtTrace::Dts(), std::vector<float>(steps, 0.016f));
    // The loaded world went through the same steps as the run.
    const WorldState again = Snapshot(*game);
    ASSERT_EQ(again.objects.size(), run.objects.size());
    for (size_t i = 0; i < run.objects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again.objects[i].id, run.objects[i].id);
        EXPECT_NEAR(again.objects[i].x, run.objects[i].x, 1e-3f);
    }
}

TEST_F(Brimwork_SavedGames, BodiesOfObjectsWaitingToJoinAreLinkedToThem) {
    factory->bodies = true;
    Start();
    Frame(16.0);
    auto* waiting = new (__FILE__, __LINE__) Mover();
    waiting->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 1.0f, Math::Vector2D()), 0);
    waiting->SetVelocity(Math::Vector2D(2.0f, 0.0f));
    game->GetCurrentLevel()->GetLayer(0)->AddGameObject(waiting);
    // A body nobody owns stays without an owner.
    const uint32_t orphan =
        game->GetPhysicsEngine()->AddRigidBody(SmartPointer<Physics2D::RigidBody>(new Physics2D::RigidBody()));
    ASSERT_NE(orphan, 0u);

    Core::MemoryFile file;
    game->Save(file);
    game->ClearWorld();
    Core::MemoryFile in(file.GetBuffer().GetData(), file.GetBuffer().GetSize());
    ASSERT_TRUE(game->LoadSavedGame(in));
    Layer* layer = game->GetCurrentLevel()->GetLayer(0);
    ASSERT_EQ(layer->GetPendingAdditions().size(), 1u);
    GameObject* restored = layer->GetPendingAdditions()[0].Get();
    const auto body = game->GetPhysicsEngine()->GetRigidBody(restored->GetPhysicsId());
    ASSERT_TRUE(body);
    EXPECT_EQ(body->GetData(), restored);
    EXPECT_EQ(game->GetPhysicsEngine()->GetRigidBody(orphan)->GetData(), nullptr);
    // The next frame's step moves the waiting object as well as the others.
    const float x = restored->GetPositionX();
    Frame(16.0);
    Frame(16.0);
    EXPECT_GT(restored->GetPositionX(), x);
}

TEST_F(Brimwork_SavedGames, ADamagedSavedGameLeavesAClearedWorld) {
    factory->bodies = true;
    factory->collisions = true;
    Start();
    Frame(16.0);
    Core::MemoryFile file;
    game->Save(file);
    const std::vector<uint8_t> whole = Bytes(file);
    Physics2D::PhysicsEngine* physics = game->GetPhysicsEngine();
    const float scale = physics->GetScale();

    // Cut short anywhere, and with a count blown up at the front.
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t cut = 0; cut < whole.size(); cut += 1 + whole.size() / 97) damaged.emplace_back(whole.begin(), whole.begin() + cut);
    std::vector<uint8_t> huge = whole;
    Core::StoreLittleInt32(huge.data(), 0x7fffffff);
    damaged.push_back(huge);
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        game->ClearWorld();
        Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_FALSE(game->LoadSavedGame(in));
        EXPECT_TRUE(in.HasFailed());
        EXPECT_EQ(game->GetCurrentLevel(), nullptr);
        EXPECT_EQ(GameObject::GetIdCounter(), 0u);
        EXPECT_EQ(game->GetCollisionEngine()->GetLayerCount(), 0);
        EXPECT_TRUE(game->GetCollisionAssets().empty());
        EXPECT_EQ(game->GetPhysicsEngine(), physics);
        EXPECT_EQ(physics->GetRigidBodyCount(), 0u);
        EXPECT_EQ(physics->GetScale(), scale);
        EXPECT_NE(physics->GetStaticBody(), nullptr);
        // The game runs on without a level.
        Frame(16.0);
    }
    // And a whole one still loads afterwards.
    game->ClearWorld();
    Core::MemoryFile in(whole.data(), static_cast<int32_t>(whole.size()));
    EXPECT_TRUE(game->LoadSavedGame(in));
    EXPECT_NE(game->GetCurrentLevel(), nullptr);
}

// A saved game that cannot be read leaves no empty world behind: the level
// that was running is built again (the start level when none was), and the
// failure goes to standard error with the file's name. A replay's start
// state alike, and its playback is called off.
TEST_F(Brimwork_SavedGames, AFailedLoadBuildsTheRunningLevelAgainAndSaysWhichFileFailed) {
    SavesFolder saves;
    factory->levels = 2;
    factory->bodies = true;
    Start();
    game->GoToLevel(1);
    Frame(16.0);
    ASSERT_EQ(game->GetCurrentLevelIndex(), 1u);
    Core::MemoryFile whole;
    game->Save(whole);
    const std::vector<uint8_t> bytes = Bytes(whole);
    TestSupport::WriteBytes(saves.File("cut"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    TestSupport::WriteBytes(saves.File("rec_gameSaved"), std::vector<uint8_t>{7, 0, 0});
    TestSupport::WriteBytes(saves.File("rec_replayData"), std::vector<uint8_t>{0, 0, 0, 0});

    struct Case {
        const char* name;
        bool levelRunning;
        bool replay;
        uint32_t expectedIndex;
    };
    const Case cases[] = {
        {"running level, load", true, false, 1},
        {"no level, load", false, false, 0},
        {"running level, replay start", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frame after a level change measures no time and runs nothing:
        // the request below is carried out in a frame that runs.
        game->GoToLevel(1);
        for (int i = 0; i < 3; ++i) Frame(16.0);
        ASSERT_EQ(game->GetCurrentLevelIndex(), 1u);
        if (!c.levelRunning) game->ClearWorld();
        if (c.replay)
            game->StartReplay("rec");
        else
            game->RequestLoad("cut");
        testing::internal::CaptureStderr();
        Frame(16.0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.replay ? "rec_gameSaved" : "cut"), std::string::npos) << said;
        ASSERT_NE(game->GetCurrentLevel(), nullptr);
        EXPECT_EQ(game->GetCurrentLevelIndex(), c.expectedIndex);
        EXPECT_FALSE(game->IsReplaying());
        // Play goes on in the rebuilt level: its objects join and move.
        for (int i = 0; i < 3; ++i) Frame(16.0);
        const WorldState state = Snapshot(*game);
        ASSERT_EQ(state.objects.size(), 4u);
        for (int i = 0; i < 2; ++i) Frame(16.0);
        EXPECT_GT(Snapshot(*game).objects[2].x, state.objects[2].x);
    }
}

// ---------------------------------------------------------------- replays

// Reads a data file in its documented layout, failing the test on any
// byte out of place.
struct DataRecord {
    std::vector<uint8_t> keys;
    std::vector<uint8_t> buttons;
    bool keyboard = false;
    bool mouse = false;
    int32_t cursorX = 0, cursorY = 0;
    float dt = 0.0f;
};

std::vector<DataRecord> ParseReplayData(const std::vector<uint8_t>& bytes) {
    std::vector<DataRecord> records;
    size_t at = 0;
    auto int32 = [&](int32_t& v) {
        EXPECT_LE(at + 4, bytes.size());
        if (at + 4 > bytes.size()) return false;
        v = Core::LoadLittleInt32(bytes.data() + at);
        at += 4;
        return true;
    };
    auto list = [&](std::vector<uint8_t>& indexes) {
        int32_t n = 0, m = 0;
        if (!int32(n) || at + static_cast<size_t>(n) > bytes.size()) return false;
        indexes.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + n);
        at += static_cast<size_t>(n);
        if (!int32(m)) return false;
        EXPECT_EQ(m, n);
        at += 5u * static_cast<size_t>(m);
        return at <= bytes.size();
    };
    int32_t count = 0;
    if (!int32(count)) return records;
    for (int32_t i = 0; i < count && at < bytes.size(); ++i) {
        DataRecord r;
        r.keyboard = bytes[at++] != 0;
        if (r.keyboard && !list(r.keys)) break;
        r.mouse = bytes[at++] != 0;
        if (r.mouse && !list(r.buttons)) break;
        int32_t dtBits = 0;
        if (!int32(r.cursorX) || !int32(r.cursorY) || !int32(dtBits)) break;
        std::memcpy(&r.dt, &dtBits, 4);
        records.push_back(r);
    }
    EXPECT_EQ(static_cast<int32_t>(records.size()), count);
    EXPECT_EQ(at, bytes.size());
    return records;
}

class Brimwork_Replays : public Brimwork_SavedGames {
protected:
    void SetUp() override {
        Brimwork_SavedGames::SetUp();
        if (IsSkipped()) return;
        Start();
        // A new mouse reads only once it has found the cursor at rest.
        Frame(16.0);
    }

    // Records ten frames of keys, cursor and button with uneven frame
    // times, the world after each, and stops.
    void RecordTen() {
        game->StartReplayRecording("run");
        for (int i = 0; i < 10; ++i) {
            input.SetKey(VK_RIGHT, i >= 2 && i < 6);
            input.SetKey(VK_LBUTTON, i >= 4 && i < 8);
            input.cursorX = 100 + 7 * i;
            input.cursorY = 60;
            const double ms = 10.0 + 3.0 * i;
            recordedDts.push_back(static_cast<float>(previousMs / 1000.0));
            Frame(ms);
            previousMs = ms;
            recorded.push_back(Snapshot(*game));
        }
        input.ReleaseAll();
        game->StopReplayRecording();
        Frame(16.0);  // writes the data file
    }

    TestSupport::FakeInputSource input;
    SavesFolder saves;
    std::vector<WorldState> recorded;
    std::vector<float> recordedDts;
    double previousMs = 16.0;
};

TEST_F(Brimwork_Replays, TenRecordedFramesWriteNineRecordsInTheDataLayout) {
    RecordTen();
    EXPECT_TRUE(saves.Exists("run_gameSaved"));
    ASSERT_TRUE(saves.Exists("run_replayData"));
    const std::vector<uint8_t> bytes = saves.Read("run_replayData");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(Core::LoadLittleInt32(bytes.data()), 9);
    const std::vector<DataRecord> records = ParseReplayData(bytes);
    ASSERT_EQ(records.size(), 9u);
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(records[i].dt, recordedDts[i]);
        const bool right = i >= 2 && i < 6;
        const bool rightListed =
            std::find(records[i].keys.begin(), records[i].keys.end(), VK_RIGHT) != records[i].keys.end();
        // A key is listed while down and in the update it is released.
        EXPECT_EQ(rightListed, right || i == 6);
        EXPECT_EQ(records[i].cursorX, 100 + 7 * static_cast<int32_t>(i));
        EXPECT_TRUE(records[i].mouse);  // the cursor moved every frame
    }
    EXPECT_EQ(game->GetReplayFrames().size(), 10u);
}

TEST_F(Brimwork_Replays, PlaybackFeedsNineFramesWithTheirTimesAndReachesTheRecordedWorld) {
    const WorldState start = Snapshot(*game);
    RecordTen();
    // The world moves on after the recording.
    input.SetKey(VK_RIGHT, true);
    for (int i = 0; i < 5; ++i) Frame(16.0);
    input.ReleaseAll();
    Frame(16.0);
    const WorldState beforePlayback = Snapshot(*game);
    ASSERT_NE(beforePlayback, recorded[8]);

    game->StartReplay("run");
    DtTrace::Dts().clear();
    Game::SetStepObserver(&DtTrace::Observe);
    std::vector<WorldState> played;
    // Measured frame times that differ from the recorded ones. (The tests'
    // clock stands still within a frame, so the frame after a load measures
    // no time and runs no world: it feeds nothing.)
    for (int frame = 0; frame < 12 && game->IsReplaying(); ++frame) {
        const int32_t fed = game->GetReplayFrameIndex();
        Frame(40.0);
        if (game->GetReplayFrameIndex() != fed) played.push_back(Snapshot(*game));
    }
    Game::SetStepObserver(nullptr);
    EXPECT_FALSE(game->IsReplaying());
    ASSERT_EQ(DtTrace::Dts().size(), 9u);
    for (size_t i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(DtTrace::Dts()[i], recordedDts[i]) << i;
    ASSERT_EQ(played.size(), 9u);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(played[i], recorded[i]) << i;
    EXPECT_NE(recorded[8], start);  // the keys did move the objects
    EXPECT_TRUE(saves.Exists("gameSaved_OnReplayStart"));

    // The state from before the playback comes back at the next frame.
    Frame(16.0);
    const WorldState after = Snapshot(*game);
    ASSERT_EQ(after.objects.size(), beforePlayback.objects.size());
    for (size_t i = 0; i < after.objects.size(); ++i) EXPECT_EQ(after.objects[i].x, beforePlayback.objects[i].x);
}

TEST_F(Brimwork_Replays, TheStopKeyEndsPlaybackAtOnceAndThePreviousStateReturns) {
    RecordTen();
    const WorldState beforePlayback = Snapshot(*game);
    game->StartReplay("run");
    for (int frame = 0; frame < 3; ++frame) Frame(16.0);
    ASSERT_TRUE(game->IsReplaying());
    const int32_t fed = game->GetReplayFrameIndex();
    ASSERT_EQ(game->GetKeyboard()->GetReplayEndKey(), Input::KEY_ESCAPE);
    input.SetKey(VK_ESCAPE, true);
    Frame(16.0);
    EXPECT_FALSE(game->IsReplaying());
    EXPECT_EQ(game->GetReplayFrameIndex(), fed);  // nothing fed in that frame
    EXPECT_FALSE(game->GetKeyboard()->IsPressed(Input::KEY_ESCAPE));
    input.ReleaseAll();
    Frame(16.0);
    EXPECT_EQ(Snapshot(*game), beforePlayback);
}

TEST_F(Brimwork_Replays, EmptyRecordingsAndPlaybacksEndCleanly) {
    // Stopped before any frame was recorded: a count of 0, no record.
    game->StartReplayRecording("none");
    game->StopReplayRecording();
    Frame(16.0);
    ASSERT_TRUE(saves.Exists("none_replayData"));
    EXPECT_EQ(saves.Read("none_replayData"), (std::vector<uint8_t>{0, 0, 0, 0}));

    // A playback of it (its start state saved anyway) ends at its first
    // frame and the state before it returns.
    game->RequestSave("none_gameSaved");
    Frame(16.0);
    const WorldState before = Snapshot(*game);
    game->StartReplay("none");
    Frame(16.0);
    EXPECT_FALSE(game->IsReplaying());
    Frame(16.0);
    EXPECT_EQ(Snapshot(*game).objects.size(), before.objects.size());

    // A recording of one frame writes no record either.
    game->StartReplayRecording("one");
    Frame(16.0);
    game->StopReplayRecording();
    Frame(16.0);
    EXPECT_EQ(saves.Read("one_replayData"), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Recording is refused while a playback runs.
    game->StartReplay("one");
    game->StartReplayRecording("other");
    EXPECT_FALSE(game->IsRecording());
}

TEST_F(Brimwork_Replays, DamagedDataFilesKeepOnlyTheWholeRecordsBeforeTheDamage) {
    // One good record: keyboard with key 0x27, no mouse, cursor, dt.
    auto good = [] {
        std::vector<uint8_t> r{1};
        const uint8_t count[4] = {1, 0, 0, 0};
        r.insert(r.end(), count, count + 4);
        r.push_back(0x27);
        r.insert(r.end(), count, count + 4);
        for (uint8_t b : {1, 1, 1, 1, 0}) r.push_back(b);
        r.push_back(0);
        for (int i = 0; i < 8; ++i) r.push_back(0);
        const float dt = 0.02f;
        uint8_t bits[4];
        std::memcpy(bits, &dt, 4);
        r.insert(r.end(), bits, bits + 4);
        return r;
    };
    auto file = [&](int32_t count, std::vector<uint8_t> tail) {
        std::vector<uint8_t> bytes(4);
        Core::StoreLittleInt32(bytes.data(), count);
        const auto one = good();
        bytes.insert(bytes.end(), one.begin(), one.end());
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    auto list = [](int32_t indexes, int32_t states, int32_t bytes) {
        std::vector<uint8_t> r(4);
        Core::StoreLittleInt32(r.data(), indexes);
        r.insert(r.end(), static_cast<size_t>(bytes), 0);
        std::vector<uint8_t> s(4);
        Core::StoreLittleInt32(s.data(), states);
        r.insert(r.end(), s.begin(), s.end());
        r.insert(r.end(), 5u * static_cast<size_t>(std::max(states, 0)), 0);
        return r;
    };
    auto keyboard = [&](std::vector<uint8_t> l) {
        l.insert(l.begin(), 1);
        return l;
    };
    auto mouse = [&](std::vector<uint8_t> l) {
        l.insert(l.begin(), 1);
        l.insert(l.begin(), 0);
        return l;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t records;
        bool ok;
    };
    const std::vector<uint8_t> second = good();
    const std::vector<uint8_t> cut(second.begin(), second.begin() + 9);
    const Case cases[] = {
        {"two whole records", file(2, good()), 2, true},
        {"a count beyond the file", file(1000000, {}), 0, false},
        {"a negative count", file(-1, {}), 0, false},
        {"a record cut short", file(2, cut), 1, false},
        {"257 keys", file(2, keyboard(list(257, 257, 257))), 1, false},
        {"key and state counts differ", file(2, keyboard(list(2, 3, 2))), 1, false},
        {"a negative key count", file(2, keyboard(list(-1, -1, 0))), 1, false},
        {"four buttons", file(2, mouse(list(4, 4, 4))), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->ClearReplayFrames();
        Core::MemoryFile in(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(game->ReadReplayData(in), c.ok);
        EXPECT_EQ(game->GetReplayFrames().size(), c.records);
    }
    // A damaged file on disk plays what it holds whole and then ends.
    TestSupport::WriteBytes(saves.File("bad_replayData"), file(2, cut));
    game->RequestSave("bad_gameSaved");
    Frame(16.0);
    game->StartReplay("bad");
    Frame(16.0);
    EXPECT_FALSE(game->IsReplaying());
    EXPECT_EQ(game->GetReplayFrameIndex(), 1);
}

// --------------------------------------------------- a world of every kind

// Files of the test's own in the game's resource folders (fonts, sounds,
// music), where saved objects look for them; removed at the end.
class ResourceFiles {
public:
    ResourceFiles() : m_name("SavedGamesTest" + std::to_string(getpid())) {}
    ~ResourceFiles() {
        std::error_code ignored;
        for (const std::string& path : m_made) std::filesystem::remove_all(path, ignored);
    }
    ResourceFiles(const ResourceFiles&) = delete;
    ResourceFiles& operator=(const ResourceFiles&) = delete;

    static std::string Root() { return PAL::GetExecutableDirectory().ToStd(); }
    const std::string& Name() const { return m_name; }

    // A font laid out as the game's fonts are; its engine path.
    std::string Font() {
        const std::string folder = Root() + "/Resources/Fonts/" + m_name;
        std::filesystem::create_directories(folder);
        m_made.push_back(folder);
        constexpr int32_t cell = 8;
        const int32_t metrics[8] = {0, 0, 0, cell, 0, cell, cell + 3, 0};
        std::vector<TestSupport::GlyphRecord> glyphs(96);
        for (int i = 0; i < 96; ++i)
            glyphs[static_cast<size_t>(i)] = {static_cast<uint16_t>(32 + i), cell, cell, cell, 0, 0, 0.0f, 0, 0};
        TestSupport::WriteBytes(folder + "/" + m_name + ".fbf", TestSupport::GlyphFile(u"test", metrics, glyphs));
        TestSupport::WriteBytes(folder + "/" + m_name + ".png", TestSupport::SolidPng(128, 128, 255, 255, 255, 255));
        return Root() + "\\Resources\\Fonts\\" + m_name + "\\" + m_name;
    }
    // A 0.5 s WAV in a folder below "Resources"; its engine path.
    std::string Wav(const std::string& folder, const std::string& file, uint32_t seed) {
        const std::string directory = Root() + "/Resources/" + folder;
        std::filesystem::create_directories(directory);
        const std::string name = m_name + "_" + file;
        TestSupport::WriteBytes(directory + "/" + name,
                                TestSupport::PcmWav(1, 22050, 16, TestSupport::PcmBytes(TestSupport::Signal(11025, 1, 22050, seed))));
        m_made.push_back(directory + "/" + name);
        return Root() + "\\Resources\\" + folder + "\\" + name;
    }

private:
    std::string m_name;
    std::vector<std::string> m_made;
};

// Sprites on a collision actor (two pairs touching, one pair with bodies),
// a text, a sound, a particle system, the fixture's camera and viewport; a
// few frames run.
class Brimwork_SavedWorld : public SpriteTest::SpriteWorld {
protected:
    void SetUp() override {
        SpriteWorld::SetUp();
        if (IsSkipped()) return;
        SpriteTest::WriteSheet(folder.File("sheet.png"), 2, 1, 16, [](int32_t c, int32_t) {
            return SpriteTest::Colour{static_cast<uint8_t>(120 * c), 60, 30, 255};
        });
        SmartPointer<Brimwork::SpriteAnimation> animation(
            new Brimwork::SpriteAnimation(Core::String(folder.EnginePath("sheet.png")), 2, 1, {0.5f, 0.25f}));
        animation->SetAnimationName("walk");
        const int32_t actor = AddActor(SpriteTest::MakeActor({1}, {1}));
        for (int i = 0; i < 4; ++i) {
            auto* sprite = new Brimwork::Sprite({animation.Get()});
            layer->AddGameObject(sprite);
            GiveCollision(*sprite, actor);
            sprite->SetPositionXY(i < 2 ? 4.0f * static_cast<float>(i) : 200.0f + 4.0f * static_cast<float>(i), 0.0f);
            if (i < 2) {
                sprite->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 1.0f, Math::Vector2D()), 0);
                sprite->SetVelocity(Math::Vector2D(i == 0 ? 1.0f : -1.0f, 0.0f));
            }
            sprites.push_back(sprite);
        }
        sprites[2]->SetVisibleCollisionData(true);
        layer->AddGameObject(new Brimwork::Text(Core::String("saved"), Core::String(files.Font())));
        sound = new Brimwork::Sound(Core::String(files.Wav("Sounds", "hum.wav", 3)), 0, 1.0f, true, 0.0f, false);
        layer->AddGameObject(sound);
        sound->Play(true);
        layer->AddGameObject(new Brimwork::ParticleSystem(Core::String("\\nowhere\\spark.png"), 16, 64.0f,
                                                          Math::Vector2D(0.0f, -10.0f)));
        for (int i = 0; i < 3; ++i) Frame();
    }

    std::vector<uint8_t> SaveBytes() {
        Core::MemoryFile file;
        game->Save(file);
        EXPECT_FALSE(file.HasFailed());
        return Bytes(file);
    }
    bool Restore(const std::vector<uint8_t>& bytes) {
        game->ClearWorld();
        Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        const bool loaded = game->LoadSavedGame(in);
        EXPECT_EQ(in.GetRemaining(), 0);
        return loaded;
    }

    ResourceFiles files;
    std::vector<Brimwork::Sprite*> sprites;
    Brimwork::Sound* sound = nullptr;
};

TEST_F(Brimwork_SavedWorld, AWorldOfEveryKindSavesTheSameBytesAfterLoading) {
    // The touching pairs have contacts to carry.
    ASSERT_GE(sprites[0]->GetCollisionQuery().GetNumberOfCollidedSprites(true), 1);
    ASSERT_GE(sprites[2]->GetCollisionQuery().GetNumberOfCollidedSprites(true), 1);
    const WorldState before = Snapshot(*game);

    const std::vector<uint8_t> first = SaveBytes();
    ASSERT_TRUE(Restore(first));
    EXPECT_EQ(Snapshot(*game), before);
    EXPECT_EQ(SaveBytes(), first);

    // The restored sprites still touch, and the world runs on.
    std::vector<GameObject*> objects;
    game->GetCurrentLevel()->GetGameObjects(objects);
    auto* restored = dynamic_cast<Brimwork::Sprite*>(objects[1]);
    ASSERT_NE(restored, nullptr);
    EXPECT_GE(restored->GetCollisionQuery().GetNumberOfCollidedSprites(true), 1);
    Frame();
    Frame();
    EXPECT_NE(Snapshot(*game), before);
}

TEST_F(Brimwork_SavedWorld, AJukeBoxComesBackPlayingBehindAFreshDefaultPlaylist) {
    SoundEngine* engine = game->GetSoundEngine();
    if (!engine || !engine->IsOpen()) GTEST_SKIP() << "no audio device";
    std::vector<Core::String> tracks;
    for (uint32_t i = 0; i < 3; ++i) tracks.emplace_back(files.Wav("Music", "track" + std::to_string(i) + ".wav", i + 1));
    auto* jukeBox = new Brimwork::JukeBox();
    jukeBox->LoadTracks(tracks);
    jukeBox->CreatePlaylist("Mix");
    jukeBox->SetRepeat(true);
    ASSERT_TRUE(jukeBox->PlayTrack(1));
    level->SetJukeBox(jukeBox);
    Frame();

    const std::vector<uint8_t> first = SaveBytes();
    ASSERT_TRUE(Restore(first));
    Brimwork::JukeBox* loaded = game->GetCurrentLevel()->GetJukeBox();
    ASSERT_NE(loaded, nullptr);
    // Every load makes a "Default" of all the music before the saved lists,
    // so a reloaded jukebox holds one list more than it saved (kept as the
    // saved-game format has it); all else comes back.
    ASSERT_EQ(loaded->GetPlaylistCount(), 3);
    EXPECT_EQ(loaded->GetPlaylist(0)->GetName(), "Default");
    EXPECT_EQ(loaded->GetPlaylist(1)->GetName(), "Default");
    EXPECT_EQ(loaded->GetPlaylist(2)->GetName(), "Mix");
    EXPECT_EQ(loaded->GetBuffers().size(), 3u);
    EXPECT_EQ(loaded->GetCurrentTrack(), 1);
    EXPECT_TRUE(loaded->IsPlaying());
    EXPECT_TRUE(loaded->GetRepeat());
    EXPECT_NE(loaded->GetSource(), nullptr);
    // The rest of the game saves as it was saved.
    EXPECT_GT(SaveBytes().size(), first.size());
}

TEST(Brimwork_MouseFromData, APlacedCursorStaysWithinScreenCoordinates) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    // A saved GUI state places the cursor where the file says.
    TestSupport::FakeInputSource input;
    input.client = {100, 50, 1280, 720};
    TestSupport::ObjectPtr<Input::MouseImp> mouse(Input::MouseImp::Create());
    mouse->SetWindow(TestSupport::TestWindow());
    mouse->SetPosition(INT32_MAX, INT32_MIN);
    EXPECT_EQ(input.cursorX, INT32_MAX);
    EXPECT_EQ(input.cursorY, INT32_MAX);
    mouse->SetPosition(INT32_MIN, INT32_MAX);
    EXPECT_EQ(input.cursorX, INT32_MIN + 100);
    EXPECT_EQ(input.cursorY, 50 + 720 - 1 - INT32_MAX);
    mouse->SetPosition(10, 20);
    EXPECT_EQ(input.cursorX, 110);
    EXPECT_EQ(input.cursorY, 50 + 720 - 20 - 1);
}

}  // namespace
