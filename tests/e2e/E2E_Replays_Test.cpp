// The game played back from input scripts through the framework's replay:
// each script of tests/e2e/replays/ is turned into a replay data file at
// build time (tools/replay); here the real game starts, its start state is
// saved by the framework's own save request, and the framework plays the
// records back at their fixed frame time. A replay must pass through the
// levels its script names, in order; one that stops short fails with the
// level, the frame and the agent's position.
//
// The program runs from its own folder (build/e2e) with the generated
// resources linked beside it, so its saves folder and level files are its
// own: other test programs clear the saves folder beside them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tools_ReplayScript.h"
#include "app/Engine_EngineMain.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/levels/MyGame_MyLevelFactory.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "input/Input_KeyTable.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "pal/PAL_FileSystem.h"
#include "os/OS_Path.h"
#include "pal/PAL_Messages.h"
#include "support/TestSupport_TempFolder.h"

namespace fs = std::filesystem;

namespace {

Tools::ReplayScript ParseText(const std::string& text, std::string& error) {
    Tools::ReplayScript script;
    std::istringstream in(text);
    EXPECT_TRUE(script.Parse(in, error)) << error;
    return script;
}

// ------------------------------------------------------------ input scripts

TEST(ReplayScript, FramesCarryTheDevicesChangesAsTheirOwnUpdatesExportThem) {
    std::string error;
    const Tools::ReplayScript script = ParseText(
        "start Menu  # the title menu\n"
        "reach Menu levelSelection\n"
        "reach Credit\n"
        "2\n"
        "2 at -78 87 W Space\n"
        "1 LeftButton\n"
        "1\n",
        error);
    EXPECT_EQ(script.GetStartLevel(), "Menu");
    EXPECT_EQ(script.GetLevelsToReach(), (std::vector<std::string>{"Menu", "levelSelection", "Credit"}));
    const auto& frames = script.GetFrames();
    ASSERT_EQ(frames.size(), 6u);
    for (const auto& frame : frames) EXPECT_FLOAT_EQ(frame.dt, 1.0f / 60.0f);

    // Nothing held, the pointer where the script starts it: no change.
    EXPECT_FALSE(frames[0].keyboardChanged);
    EXPECT_FALSE(frames[0].mouseChanged);
    // W and Space go down together, in key order (space 0x20 before W 0x57).
    const uint8_t space = static_cast<uint8_t>(Input::EngineKeyToVirtualKey(Input::KEY_SPACE));
    const uint8_t w = static_cast<uint8_t>(Input::EngineKeyToVirtualKey(Input::KEY_W));
    ASSERT_TRUE(frames[2].keyboardChanged);
    EXPECT_EQ(frames[2].keys, (std::vector<uint8_t>{space, w}));
    EXPECT_TRUE(frames[2].keyStates[0].triggered && frames[2].keyStates[0].pressed && frames[2].keyStates[0].down);
    // Held: listed, no longer triggered.
    ASSERT_TRUE(frames[3].keyboardChanged);
    EXPECT_TRUE(frames[3].keyStates[1].pressed && frames[3].keyStates[1].held && !frames[3].keyStates[1].triggered);
    // Released: listed once with its up mark, then gone.
    ASSERT_TRUE(frames[4].keyboardChanged);
    EXPECT_TRUE(frames[4].keyStates[0].up && !frames[4].keyStates[0].pressed);
    EXPECT_FALSE(frames[5].keyboardChanged);

    // The pointer moves in the first frame of its line only: world (-78, 87)
    // is the pixel (562, 272).
    EXPECT_TRUE(frames[2].mouseChanged);
    EXPECT_EQ(frames[2].mouse.x, 562);
    EXPECT_EQ(frames[2].mouse.y, 272);
    EXPECT_TRUE(frames[2].buttons.empty());
    EXPECT_FALSE(frames[3].mouseChanged);
    EXPECT_EQ(frames[3].mouse.x, 562);
    // The button goes down, then up; the pointer stays.
    ASSERT_TRUE(frames[4].mouseChanged);
    EXPECT_EQ(frames[4].buttons, (std::vector<uint8_t>{0}));
    EXPECT_TRUE(frames[4].buttonStates[0].triggered);
    ASSERT_TRUE(frames[5].mouseChanged);
    EXPECT_TRUE(frames[5].buttonStates[0].up);
    EXPECT_EQ(frames[5].mouse.y, 272);
}

TEST(ReplayScript, BadScriptsAreRefusedWithTheirLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"10\n", "no \"start\""},
        {"start Menu\n", "holds no frame"},
        {"start Menu\nstart Credit\n1\n", "line 2: \"start\" takes one level name, once"},
        {"start Menu\nreach\n1\n", "line 2: \"reach\""},
        {"start Menu\n0\n", "line 2: expected"},
        {"start Menu\n-3\n", "line 2: expected"},
        {"start Menu\n1x\n", "line 2: expected"},
        {"start Menu\n99999999999999999999\n", "line 2: expected"},
        {"start Menu\n1 Jump\n", "line 2: no key or button is named \"Jump\""},
        {"start Menu\n1 at 3\n", "line 2: \"at\" takes two whole world coordinates"},
        {"start Menu\n1 at 1.5 2\n", "line 2: \"at\""},
        {"start Menu\n1 at 200000 0\n", "line 2: \"at\""},
        {"start Menu\n200000\n200000\n", "line 3: the script runs past"},
        {"start Menu\n1 a\n", "line 2: no key or button is named \"a\""},
        {"start Menu\nsaves ../x.txt\n1\n", "line 2: \"saves\" takes one file name"},
        {"start Menu\nwaits\n1\n", "line 2: \"waits\""},
        {"start Menu\nends at 1 2\n1\n", "line 2: \"ends near\""},
        {"start Menu\nends near 1\n1\n", "line 2: \"ends near\""},
    };
    for (const auto& c : cases) {
        Tools::ReplayScript script;
        std::istringstream in(c.text);
        std::string error;
        EXPECT_FALSE(script.Parse(in, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(ReplayScript, TheDataFileReadsBackAsTheScriptsRecords) {
    std::string error;
    const Tools::ReplayScript script = ParseText("start Menu\n3 at 10 -20 D\n2 RightButton A\n1\n", error);
    Core::MemoryFile file;
    Brimwork::Game::WriteReplayRecords(file, script.GetFrames().data(), script.GetFrames().size());
    std::vector<Brimwork::Game::ReplayFrame> read;
    ASSERT_TRUE(Brimwork::Game::ReadReplayRecords(file, read));
    ASSERT_EQ(read.size(), script.GetFrames().size());
    for (size_t i = 0; i < read.size(); ++i) {
        const auto& a = read[i];
        const auto& b = script.GetFrames()[i];
        EXPECT_EQ(a.keyboardChanged, b.keyboardChanged) << i;
        EXPECT_EQ(a.mouseChanged, b.mouseChanged) << i;
        EXPECT_EQ(a.keys, b.keys) << i;
        EXPECT_EQ(a.buttons, b.buttons) << i;
        EXPECT_EQ(a.mouse.x, b.mouse.x) << i;
        EXPECT_EQ(a.mouse.y, b.mouse.y) << i;
        EXPECT_EQ(a.dt, b.dt) << i;
        ASSERT_EQ(a.keyStates.size(), b.keyStates.size());
        for (size_t k = 0; k < a.keyStates.size(); ++k)
            EXPECT_EQ(std::memcmp(&a.keyStates[k], &b.keyStates[k], sizeof(Input::KeyRecord)), 0) << i;
    }
}

// ------------------------------------------------------------- the game

std::string ExecutableDirectory() { return PAL::GetExecutableDirectory().ToStd(); }

// A folder standing for the game's directory while it lives: every folder
// of the generated resources linked in, the level files copied (so what a
// replay saves stays here) and a saves folder of its own, so replays can
// play side by side.
class RunFolder {
public:
    RunFolder() {
        const fs::path own = fs::path(m_folder.Path()) / "Resources";
        fs::create_directories(own);
        for (const auto& entry : fs::directory_iterator(E2E_RESOURCES)) {
            const fs::path target = own / entry.path().filename();
            if (entry.path().filename() == "levelfiles")
                fs::copy(entry.path(), target, fs::copy_options::recursive);
            else
                fs::create_directory_symlink(entry.path(), target);
        }
        fs::create_directories(Saves());
        OS::SetExecutableDirectoryOverride(m_folder.Path());
    }
    ~RunFolder() { OS::SetExecutableDirectoryOverride(""); }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    fs::path Saves() const { return fs::path(m_folder.Path()) / "Saves"; }

private:
    TestSupport::TempFolder m_folder;
};

class ReplayGame {
public:
    ReplayGame() {
        m_application = CreateGame();
        m_game = static_cast<MyGame*>(m_application.Get());
        // The first frame builds the title menu.
        m_game->UpdateFrame();
    }
    ~ReplayGame() {
        m_game->Shutdown();
        m_application.Release();
    }
    ReplayGame(const ReplayGame&) = delete;
    ReplayGame& operator=(const ReplayGame&) = delete;

    MyGame* operator->() const { return m_game; }
    // One frame of the game's fixed order at the game's frame time; while a
    // replay plays, its recorded frame time takes over.
    void Step() { m_game->UpdateWorld(Tools::ReplayScript::FRAME_TIME); }
    std::string Level() const { return MyLevelFactory::GetLevelName(m_game->GetCurrentLevelIndex()); }

    // Saves the start state (a pending change to the start level, so the
    // level is built afresh when the state is loaded) with the framework's
    // save request, then plays the replay to its end, pumping the window's
    // messages after every frame as the main loop does. After every frame
    // played, watch is called with the index of the record just fed. A quit
    // request (the menu's "exit") ends the playback as it ends the loop.
    template <class Watch>
    void Play(const std::string& name, const std::string& start, Watch watch) {
        m_game->GoToLevelByName(start.c_str());
        ASSERT_TRUE(m_game->IsLevelChangePending()) << "no level is named " << start;
        m_game->RequestSave((name + "_gameSaved").c_str());
        Step();
        ASSERT_TRUE(fs::exists(fs::path(ExecutableDirectory()) / "Saves" / (name + "_gameSaved")));
        ASSERT_EQ(Level(), start);
        m_game->StartReplay(name.c_str());
        ASSERT_TRUE(m_game->IsReplaying());
        do {
            Step();
            if (m_game->GetReplayFrameIndex() > 0) watch(m_game->GetReplayFrameIndex() - 1);
            if (!PAL::PumpMessages()) {
                m_quit = true;
                return;
            }
        } while (m_game->IsReplaying());
    }
    bool HasQuit() const { return m_quit; }

private:
    Core::SmartPointer<Engine::Application> m_application;
    MyGame* m_game = nullptr;
    bool m_quit = false;
};

class Replays : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    }
};

// The devices show what the script holds, frame by frame: keys by engine
// code, the pointer at the script's world position as the game computes it
// (the window's pixel less half the viewport), the buttons' edges.
TEST_F(Replays, TheDevicesFollowTheScriptFrameByFrame) {
    std::string error;
    const Tools::ReplayScript script = ParseText(
        "start Menu\n"
        "2\n"
        "3 at -78 87 D\n"
        "2 at 600 -340 LeftButton W Space\n"
        "2 at -640 359\n"
        "1 RightButton\n",
        error);
    const std::string name = "devices";
    RunFolder folder;
    {
        Core::DiskFile file((folder.Saves() / (name + "_replayData")).string().c_str(),
                            Core::DiskFile::WriteMode);
        ASSERT_TRUE(file.IsOpen());
        Brimwork::Game::WriteReplayRecords(file, script.GetFrames().data(), script.GetFrames().size());
    }
    ReplayGame game;
    struct Seen {
        int x, y;
        bool d, w, space, pressed, triggered, right;
    };
    std::vector<Seen> seen;
    game.Play(name, "Menu", [&](int32_t) {
        Input::Mouse* mouse = Input::Mouse::GetInstance();
        Input::Keyboard* keys = Input::Keyboard::GetInstance();
        const Math::Vector2D at = mouse->GetPosition();
        seen.push_back({static_cast<int>(at.x) - 640, static_cast<int>(at.y) - 360, keys->IsPressed(56),
                        keys->IsPressed(Input::KEY_W), keys->IsTriggered(Input::KEY_SPACE),
                        mouse->IsPressed(Input::Mouse::LEFT), mouse->IsTriggered(Input::Mouse::LEFT),
                        mouse->IsTriggered(Input::Mouse::RIGHT)});
    });
    ASSERT_EQ(seen.size(), script.GetFrames().size()) << "the playback did not feed every record";
    const Seen expected[] = {
        {0, 0, false, false, false, false, false, false},  // the pointer's start: the window's centre
        {0, 0, false, false, false, false, false, false},
        {-78, 87, true, false, false, false, false, false},
        {-78, 87, true, false, false, false, false, false},
        {-78, 87, true, false, false, false, false, false},
        {600, -340, false, true, true, true, true, false},
        {600, -340, false, true, false, true, false, false},
        {-640, 359, false, false, false, false, false, false},
        {-640, 359, false, false, false, false, false, false},
        {-640, 359, false, false, false, false, false, true},
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        const Seen& e = expected[i];
        EXPECT_TRUE(s.x == e.x && s.y == e.y && s.d == e.d && s.w == e.w && s.space == e.space &&
                    s.pressed == e.pressed && s.triggered == e.triggered && s.right == e.right)
            << "frame " << i << ": pointer (" << s.x << ", " << s.y << ") D " << s.d << " W " << s.w << " Space "
            << s.space << " left " << s.pressed << "/" << s.triggered << " right " << s.right;
    }
}

// ------------------------------------------------ the scripts in the repository

std::vector<std::string> ScriptNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(E2E_REPLAY_SCRIPTS))
        if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a script names, after its levels, for the game's quitting.
const std::string EXIT = "exit";
// How near the agent must end to the place a script names: within a cell.
constexpr float END_TOLERANCE = 32.0f;

class ScriptedReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptedReplay, ReachesItsLevels) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const std::string name = GetParam();
    std::ifstream in(fs::path(E2E_REPLAY_SCRIPTS) / (name + ".txt"));
    Tools::ReplayScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(in, error)) << error;
    if (!script.GetWaitingOn().empty()) GTEST_SKIP() << "waits on " << script.GetWaitingOn();
    // Each script is a CTest entry of its own (e2e_replay_<name>), which
    // names it; E2E_REPLAY=all plays every one.
    const char* chosen = std::getenv("E2E_REPLAY");
    if (!chosen || (std::string(chosen) != name && std::string(chosen) != "all"))
        GTEST_SKIP() << "played by the CTest entry e2e_replay_" << name << " (or E2E_REPLAY=all)";
    const fs::path data = fs::path(E2E_REPLAY_DATA) / (name + "_replayData");
    ASSERT_TRUE(fs::exists(data)) << "the build did not turn the script into a replay";

    RunFolder folder;
    fs::copy_file(data, folder.Saves() / data.filename());
    ReplayGame game;
    const std::vector<std::string>& wanted = script.GetLevelsToReach();
    size_t reached = 0;
    std::vector<std::string> visited;
    int32_t lastFrame = -1;
    // For writing a script: E2E_TRACE=<n> prints the level and the agent's
    // position every n frames.
    const char* trace = std::getenv("E2E_TRACE");
    const int32_t every = trace ? std::max(1, std::atoi(trace)) : 0;
    game.Play(name, script.GetStartLevel(), [&](int32_t frame) {
        lastFrame = frame;
        const std::string level = game.Level();
        if (every && frame % every == 0) {
            const Brimwork::GameObject* agent = GetObjectByName<Brimwork::GameObject>("agent");
            std::printf("frame %d %s agent %.0f %.0f", frame, level.c_str(), agent ? agent->GetPositionX() : 0.0f,
                        agent ? agent->GetPositionY() : 0.0f);
            // The player's lives and energy, where the level has a player.
            if (const Agent* player = GetObjectByName<Agent>("agent"))
                std::printf(" lives %d energy %.0f", player->lives, player->energy);
            std::printf("\n");
        }
        if (visited.empty() || visited.back() != level) visited.push_back(level);
        if (reached < wanted.size() && level == wanted[reached]) ++reached;
    });
    // The quit request counts as the last place reached: "exit".
    if (game.HasQuit()) {
        visited.push_back(EXIT);
        if (reached < wanted.size() && wanted[reached] == EXIT) ++reached;
    }
    if (script.HasEnd() && reached == wanted.size()) {
        const Brimwork::GameObject* agent = GetObjectByName<Brimwork::GameObject>("agent");
        ASSERT_NE(agent, nullptr) << "the replay ended with no agent in level \"" << game.Level() << "\"";
        EXPECT_NEAR(agent->GetPositionX(), script.GetEndX(), END_TOLERANCE) << "where the agent ends";
        EXPECT_NEAR(agent->GetPositionY(), script.GetEndY(), END_TOLERANCE) << "where the agent ends";
    }
    for (const std::string& file : script.GetSavedFiles())
        EXPECT_TRUE(fs::exists(fs::path(ExecutableDirectory()) / "Resources" / "levelfiles" / file))
            << "the replay did not save " << file;
    if (reached == wanted.size()) return;

    std::string path;
    for (const std::string& level : visited) path += (path.empty() ? "" : " > ") + level;
    std::ostringstream where;
    where << "the replay stopped short of \"" << wanted[reached] << "\" at frame " << lastFrame << " of "
          << script.GetFrames().size() << " in level \"" << game.Level() << "\"";
    if (const Brimwork::GameObject* agent = GetObjectByName<Brimwork::GameObject>("agent"))
        where << " with the agent at (" << agent->GetPositionX() << ", " << agent->GetPositionY() << ")";
    else
        where << " with no agent";
    FAIL() << where.str() << "; levels passed: " << path;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptedReplay, ::testing::ValuesIn(ScriptNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
