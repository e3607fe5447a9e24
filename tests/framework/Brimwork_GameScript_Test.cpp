// The "Game" script methods on a real game (a window under Xvfb, sound on
// OpenAL Soft's null backend): level requests, settings, listings, the
// collision assets and network games on loopback only.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FrameworkTestSupport.h"
#include "collision/Collision_CollisionActor.h"
#include "network/Brimwork_KivNet.h"
#include "pal/PAL_FileSystem.h"
#include "script/Lua_ScriptEngine.h"
#include "support/TestSupport_Loopback.h"
#include "support/TestSupport_LuaState.h"

namespace {

using Brimwork::Game;
using FrameworkTest::SpyFactory;
using FrameworkTest::SpyGame;
using TestSupport::EvalLua;
using TestSupport::RunLua;

// Every chunk in these tests runs on the main state, where the game is the global "game".
lua_State* Main() { return Script::GetMainState(); }

class GameScript : public ::testing::Test {
protected:
    void SetUp() override {
        // The game opens a window, so without a display the test is skipped and m_game stays null.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        // The factory makes four levels, the count the level test reads back through the script.
        m_game = Core::SmartPointer<SpyGame>(new SpyGame(new SpyFactory(4, 1), 0));
        m_game->UpdateFrame();  // the first level
        // Pushes the game and stores it as the global "game" that every chunk calls through.
        m_game->PushToLua(Main());
        lua_setglobal(Main(), "game");
    }
    void TearDown() override {
        // A skipped test made no game, so there is nothing to shut down.
        if (!m_game) return;
        // The global is cleared before Shutdown and Release, so the Lua state keeps no handle to
        // the game after the test.
        lua_pushnil(Main());
        lua_setglobal(Main(), "game");
        m_game->Shutdown();
        m_game.Release();
    }
    static std::string Eval(const std::string& chunk) { return EvalLua(Main(), chunk); }
    // RunLua returns the error text, and an empty string means the chunk ran cleanly.
    static void Run(const std::string& text) { ASSERT_EQ(RunLua(Main(), text), "") << text; }

    FrameworkTest::TestClock m_clock;
    Core::SmartPointer<SpyGame> m_game;
};

TEST_F(GameScript, LevelRowsRequestTheLevelTheyName) {
    const struct {
        const char* chunk;
        bool pending;
        uint32_t level;
    } cases[] = {
        {"game:GoToLevel(2.7)", true, 2},
        {"game:GoToLevel(-1)", false, 0},
        {"game:GoToLevel(4)", false, 0},  // not below the count
        {"game:GoToPreviousLevel()", false, 0},  // on level 0
        {"game:GoToNextLevel()", true, 1},
        {"game:GoToLastLevel()", true, 3},
        {"game:GoToFirstLevel()", true, 0},
        {"game:RestartLevel()", true, 0},
    };
    // Frames of 16 ms: a frame of no time does nothing at all.
    FrameworkTest::TestClock::Step() = 16.0;
    // A pending case applies its request on the next frame, then goes back to level 0 with one
    // more frame, so the next case starts on level 0 with nothing pending.
    for (const auto& c : cases) {
        // A new request replaces the last: each case starts from none.
        m_game->UpdateFrame();
        ASSERT_FALSE(m_game->IsLevelChangePending());
        ASSERT_EQ(m_game->GetCurrentLevelIndex(), 0u);
        Run(c.chunk);
        EXPECT_EQ(m_game->IsLevelChangePending(), c.pending) << c.chunk;
        if (c.pending) {
            EXPECT_EQ(m_game->GetPendingLevelIndex(), c.level) << c.chunk;
            m_game->UpdateFrame();
            Run("game:GoToLevel(0)");
            m_game->UpdateFrame();
        }
    }
    // With four levels, GoToLevel accepts only 0 to 3: 2.7 becomes 2 and GoToLastLevel asks for 3,
    // while -1 and 4 ask for nothing.
    EXPECT_EQ(Eval("return tostring(game:GetLevelsCount())"), "4");
    EXPECT_EQ(Eval("return tostring(game:GetCurrentLevel() ~= nil)"), "true");
}

TEST_F(GameScript, SettingsAndEnginesAnswerAsTheTableSays) {
    const struct {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"game:SetMasterVolume(15) return tostring(game:GetMasterVolume())", "10"},
        {"game:SetMasterVolume(-2) return tostring(game:GetMasterVolume())", "0"},
        {"return tostring(select('#', game:GetSoundEngine()))", "0"},
        {"return tostring(select('#', game:GetSceneGraph()))", "0"},
        {"return tostring(game:GetPhysicsEngine() ~= nil and game:GetCollisionEngine() ~= nil)", "true"},
        {"return tostring(game:GetKeyboard() ~= nil and game:GetMouse() ~= nil)", "true"},
        {"game:SetDesiredFrameRate(-5) game:SetDesiredFrameRate(30) return tostring(game:GetDesiredFrameRate())", "30"},
        {"game:LockFrameRate(true) return tostring(game:IsFrameRateLocked())", "true"},
        {"game:SetOneWayCollision(true) return tostring(select('#', game:SetOneWayCollision()))", "0"},
        {"return tostring(game:GetOnlineSessionsCount())", "0"},
        {"return tostring(select('#', game:GetOnlineSession(0)))", "0"},
        {"return tostring(select('#', game:ObjectFunction('Anything', 1)))", "0"},
    };
    // A select count of 0 means the call returned no values. A frame rate of -5 is ignored, so 30
    // stands, and the volume is held between 0 and 10.
    for (const auto& c : cases) EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
    // SetOneWayCollision(true) set the static flag; it is reset because a static outlives this
    // game.
    EXPECT_EQ(Game::oneSidedContact, 1);
    Game::oneSidedContact = 0;
}

TEST_F(GameScript, SavedGamesOfAnEmptyFolderGiveNothingAndATableOtherwise) {
    const std::string saves = PAL::GetExecutableDirectory().ToStd() + "/Saves";
    std::error_code ignored;
    // The Saves folder is emptied and made again, so the first listings see an empty folder.
    std::filesystem::remove_all(saves, ignored);
    std::filesystem::create_directories(saves);
    EXPECT_EQ(Eval("return tostring(select('#', game:GetSavedGames()))"), "0");
    EXPECT_EQ(Eval("return tostring(select('#', game:GetReplayFiles()))"), "0");
    std::ofstream(saves + "/first", std::ios::binary) << "x";
    // A file named with "_replaydata" is listed as a replay under the part before it, and only
    // "first" is listed as a saved game.
    std::ofstream(saves + "/run_replaydata", std::ios::binary) << "x";
    EXPECT_EQ(Eval("return table.concat(game:GetSavedGames(), ',')"), "first");
    EXPECT_EQ(Eval("return table.concat(game:GetReplayFiles(), ',')"), "run");
    // Removes the test's files, so later runs and tests start from an empty folder.
    std::filesystem::remove_all(saves, ignored);
}

TEST_F(GameScript, AnActorHandedOverTwiceIsOwnedOnce) {
    auto* actor = new Collision2D::CollisionActor();
    actor->PushToLua(Main());
    lua_setglobal(Main(), "actor");
    // The same actor added twice is kept once, and passing the game, which is not an actor, adds
    // nothing.
    Run("game:AddCollisionAssets(actor) game:AddCollisionAssets(actor) game:AddCollisionAssets(game)");
    EXPECT_EQ(m_game->GetCollisionAssets().size(), 1u);
    EXPECT_EQ(Eval("return tostring(#game:GetCollisionAssets())"), "1");
    // The global is cleared so the Lua state no longer refers to the actor the game owns.
    lua_pushnil(Main());
    lua_setglobal(Main(), "actor");
    // The game deletes it once, at its teardown.
}

TEST_F(GameScript, HostingNeedsANetworkStartFirst) {
    Brimwork::KivNetSettings settings;
    // All addresses are loopback, and the discovery port is one found free, so nothing leaves the
    // machine.
    settings.localAddress = "127.0.0.1";
    settings.bindAddress = "127.0.0.1";
    settings.broadcastAddress = "127.255.255.255";
    settings.discoveryPort = TestSupport::FreeDatagramPort();
    m_game->GetNetworkEngine()->SetSettings(settings);

    // Before NetworkStart, hosting and shutting down both return false.
    EXPECT_EQ(Eval("return tostring(game:HostNetworkGame('session', 'host', '', 4))"), "false");
    // Called without the player count, HostNetworkGame returns no value at all.
    EXPECT_EQ(Eval("return tostring(select('#', game:HostNetworkGame('session', 'host', '')))"), "0");
    EXPECT_EQ(Eval("return tostring(game:NetworkShutdown())"), "false");

    Run("game:NetworkStart('pyrdon-test')");
    EXPECT_EQ(m_game->GetNetworkEngine()->GetNetworkId(), "pyrdon-test");
    // Starting the network does not make the game a server; only hosting does.
    EXPECT_FALSE(m_game->GetNetworkEngine()->IsServer());
    EXPECT_EQ(Eval("return tostring(game:HostNetworkGame('session', 'host', '', 4))"), "true");
    EXPECT_EQ(Eval("return tostring(game:IsServer())"), "true");
    EXPECT_EQ(Eval("return tostring(game:NetworkShutdown())"), "true");
}

}  // namespace
