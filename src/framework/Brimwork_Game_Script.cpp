// Script glue of the game: the "Game" methods, and the start of network
// games that two of them ask for.

#include <lua.hpp>

#include <algorithm>
#include <iterator>
#include <vector>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionEngine.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_LevelFactory.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "network/Brimwork_KivNet.h"
#include "physics/Physics_PhysicsEngine.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// Each row binds a script-visible method name to the Game member that serves it. The list ends
// with a null row, and the static_assert below counts that row too. To add a method, put its row
// before the null row and raise the count in the assert.
const Script::MethodRow<Game> s_methods[] = {
    {"ObjectFunction", &Game::LuaObjectFunction},
    {"SetTitle", &Game::LuaSetTitle},
    {"GetTitle", &Game::LuaGetTitle},
    {"SetIcon", &Game::LuaSetIcon},
    {"GetIcon", &Game::LuaGetIcon},
    {"GetDirectory", &Game::LuaGetDirectory},
    {"GetExecutableName", &Game::LuaGetExecutableName},
    {"GetExecutableNameNoExtension", &Game::LuaGetExecutableNameNoExtension},
    {"GetCurrentLevel", &Game::LuaGetCurrentLevel},
    {"GetCurrentLevelIndex", &Game::LuaGetCurrentLevelIndex},
    {"GetLevelsCount", &Game::LuaGetLevelsCount},
    {"GoToLevel", &Game::LuaGoToLevel},
    {"GoToNextLevel", &Game::LuaGoToNextLevel},
    {"GoToPreviousLevel", &Game::LuaGoToPreviousLevel},
    {"GoToLastLevel", &Game::LuaGoToLastLevel},
    {"GoToFirstLevel", &Game::LuaGoToFirstLevel},
    {"GoToStartingLevel", &Game::LuaGoToStartingLevel},
    {"RestartLevel", &Game::LuaRestartLevel},
    {"Save", &Game::LuaSave},
    {"Load", &Game::LuaLoad},
    {"GetCollisionEngine", &Game::LuaGetCollisionEngine},
    {"GetPhysicsEngine", &Game::LuaGetPhysicsEngine},
    {"GetSoundEngine", &Game::LuaGetSoundEngine},
    {"GetNetworkEngine", &Game::LuaGetNetworkEngine},
    {"GetSceneGraph", &Game::LuaGetSceneGraph},
    {"SetMasterVolume", &Game::LuaSetMasterVolume},
    {"GetMasterVolume", &Game::LuaGetMasterVolume},
    {"GetResolutionWidth", &Game::LuaGetResolutionWidth},
    {"GetResolutionHeight", &Game::LuaGetResolutionHeight},
    {"AddCollisionAssets", &Game::LuaAddCollisionAssets},
    {"GetCollisionAssets", &Game::LuaGetCollisionAssets},
    {"NetworkStart", &Game::LuaNetworkStart},
    {"NetworkShutdown", &Game::LuaNetworkShutdown},
    {"HostNetworkGame", &Game::LuaHostNetworkGame},
    {"JoinNetworkGame", &Game::LuaJoinNetworkGame},
    {"IsNetworkGame", &Game::LuaIsNetworkGame},
    {"IsServer", &Game::LuaIsServer},
    {"GetOnlineSessionsCount", &Game::LuaGetOnlineSessionsCount},
    {"GetOnlineSession", &Game::LuaGetOnlineSession},
    {"ReplayRecordingStart", &Game::LuaReplayRecordingStart},
    {"ReplayRecordingStop", &Game::LuaReplayRecordingStop},
    {"ReplayStart", &Game::LuaReplayStart},
    {"ReplayStop", &Game::LuaReplayStop},
    {"SetDesiredFrameRate", &Game::LuaSetDesiredFrameRate},
    {"LockFrameRate", &Game::LuaLockFrameRate},
    {"IsFrameRateLocked", &Game::LuaIsFrameRateLocked},
    {"GetDesiredFrameRate", &Game::LuaGetDesiredFrameRate},
    {"GetCurrentFrameRate", &Game::LuaGetCurrentFrameRate},
    {"GetKeyboard", &Game::LuaGetKeyboard},
    {"GetMouse", &Game::LuaGetMouse},
    {"SetVSync", &Game::LuaSetVSync},
    {"IsVSync", &Game::LuaIsVSync},
    {"ToggleFullScreen", &Game::LuaToggleFullScreen},
    {"IsFullScreen", &Game::LuaIsFullScreen},
    {"AutoToggleFullScreen", &Game::LuaAutoToggleFullScreen},
    {"Exit", &Game::LuaExit},
    {"GetReplayFiles", &Game::LuaGetReplayFiles},
    {"GetSavedGames", &Game::LuaGetSavedGames},
    {"SetOneWayCollision", &Game::LuaSetOneWayCollision},
    {"AddManagedObject", &Game::LuaAddManagedObject},
    {nullptr, nullptr},
};
// std::size counts every row, the closing null pair included: 60 named methods plus the end give
// 61. Adding or dropping a row without changing this number stops the build.
static_assert(std::size(s_methods) == 61, "the Game table has 60 rows and its end");
// Registers the rows under the script name "Game". This namespace-scope object is built during
// static initialisation from s_methods, which is defined above it in this file, so the array is
// complete before the table reads it.
Script::ScriptTable<Game> s_table("Game", s_methods);

// A new table {1 = name, 2 = name, ...}; nothing at all for an empty list.
int32_t PushNameList(lua_State* state, const std::vector<Core::String>& names) {
    // An empty list pushes nothing and returns 0, so the script sees no value, and not an empty
    // table. A script listing saved games or replays must test the result for nil before walking
    // it.
    if (names.empty()) return 0;
    // Makes room for the table and each string pushed above it until rawseti pops that string
    // again. luaL_checkstack raises a Lua error instead of returning when the stack cannot grow.
    luaL_checkstack(state, 3, "no room for a list");
    // The array part is sized to the name count up front and the hash part is left empty, so
    // filling keys 1 to n does not regrow the table.
    lua_createtable(state, static_cast<int>(names.size()), 0);
    for (size_t i = 0; i < names.size(); ++i) {
        // The length is passed explicitly, so each name is copied by its size and not cut at a
        // zero byte.
        lua_pushlstring(state, names[i].data(), names[i].size());
        // Keys start at 1, as Lua sequences do: names[0] goes to key 1 and names[2] to key 3.
        // rawseti pops the string and leaves the table on top.
        lua_rawseti(state, -2, static_cast<int>(i + 1));
    }
    return 1;
}

}  // namespace

// ------------------------------------------------------------ network games

bool Game::NetworkStart(const Core::String& networkId) {
    // With no network manager nothing can start and the result is false.
    if (!m_network) return false;
    // Shutdown's result is ignored here, so a second call still starts afresh; HostNetworkGame
    // instead gives up when Shutdown returns false.
    m_network->Shutdown();
    // Both start paths take the discovery port from the manager's own settings.
    const uint16_t port = m_network->GetSettings().discoveryPort;
    // The false first argument and the empty session name and password mark a plain start, as
    // opposed to hosting. When Start fails, the network id is left as it was.
    if (!m_network->Start(false, &Game::OnNetworkEvent, Core::String(), Core::String(), NETWORK_DISPATCH_TIME_LIMIT,
                          NETWORK_DISPATCH_IDLE_LIMIT, NETWORK_SENDS_PER_SECOND, port, 0))
        return false;
    // The id is set only after a successful start.
    m_network->SetNetworkId(networkId);
    return true;
}

bool Game::HostNetworkGame(const Core::String& sessionName, const Core::String& playerName,
                           const Core::String& password, int32_t maxPlayers) {
    // Hosting restarts a manager that NetworkStart began; without one there
    // is nothing to host with.
    if (!m_network || !m_network->Shutdown()) return false;
    // Reached only after Shutdown has succeeded, so the manager restarts from a stopped state.
    const uint16_t port = m_network->GetSettings().discoveryPort;
    // Starts again with true and the script's session name and password, which NetworkStart leaves
    // empty.
    if (!m_network->Start(true, &Game::OnNetworkEvent, sessionName, password, NETWORK_DISPATCH_TIME_LIMIT,
                          NETWORK_DISPATCH_IDLE_LIMIT, NETWORK_SENDS_PER_SECOND, port, 0))
        return false;
    // The result reports only Host: if Host fails, the manager stays started as host and is not
    // shut down here.
    return m_network->Host(playerName, maxPlayers, 1, 0.25f);
}

// --------------------------------------------------------- window and files

int32_t Game::LuaObjectFunction(lua_State* state) { return CallObjectFunction(state, m_script); }

// When the first argument fails CheckString the title stays as it was. Setters in this table
// return 0, so the script gets no result from them.
int32_t Game::LuaSetTitle(lua_State* state) {
    Core::String title;
    if (CheckString(state, 1, title)) SetTitle(title);
    return 0;
}

int32_t Game::LuaGetTitle(lua_State* state) { return PushString(state, GetTitle()); }

int32_t Game::LuaSetIcon(lua_State* state) {
    Core::String path;
    if (CheckString(state, 1, path)) SetIcon(path);
    return 0;
}

int32_t Game::LuaGetIcon(lua_State* state) { return PushString(state, GetIcon()); }

int32_t Game::LuaGetDirectory(lua_State* state) { return PushString(state, GetDirectory()); }

int32_t Game::LuaGetExecutableName(lua_State* state) { return PushString(state, GetExecutableName()); }

int32_t Game::LuaGetExecutableNameNoExtension(lua_State* state) {
    return PushString(state, GetExecutableNameNoExtension());
}

// Any arguments are ignored.
int32_t Game::LuaExit(lua_State*) {
    Exit();
    return 0;
}

// ------------------------------------------------------------------ levels

namespace {

// With no factory the count is 0, so every index check below fails and no level change is asked
// for.
uint32_t LevelCount(LevelFactory* factory) { return factory ? factory->GetLevelCount() : 0; }

}  // namespace

int32_t Game::LuaGetCurrentLevel(lua_State* state) { return PushObjectOrNil(state, m_currentLevel.Get()); }

int32_t Game::LuaGetCurrentLevelIndex(lua_State* state) { return PushNumber(state, m_currentLevelIndex); }

int32_t Game::LuaGetLevelsCount(lua_State* state) { return PushNumber(state, LevelCount(m_levelFactory.Get())); }

int32_t Game::LuaGoToLevel(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // Only a real number takes this path: the string "3" has type LUA_TSTRING, so it is looked up
    // as a level name.
    if (lua_type(state, 1) == LUA_TNUMBER) {
        // Truncated towards zero; a negative index names no level.
        const int32_t index = Script::ToInt32(lua_tonumber(state, 1));
        // For example, 2.9 asks for level 2 and -0.5 becomes 0. An index past the last level is
        // passed on unchecked here, unlike the relative moves below.
        if (index >= 0) GoToLevel(static_cast<uint32_t>(index));
        return 0;
    }
    Core::String name;
    if (CheckString(state, 1, name)) GoToLevelByName(name);
    return 0;
}

int32_t Game::LuaGoToNextLevel(lua_State*) {
    // With 3 levels at index 2, the test 3 < 3 fails, so the call does nothing on the last level.
    if (m_currentLevelIndex + 1 < LevelCount(m_levelFactory.Get())) GoToLevel(m_currentLevelIndex + 1);
    return 0;
}

int32_t Game::LuaGoToPreviousLevel(lua_State*) {
    // At index 0 nothing happens; the test keeps 0 - 1 from wrapping to the largest uint32.
    if (m_currentLevelIndex != 0) GoToLevel(m_currentLevelIndex - 1);
    return 0;
}

int32_t Game::LuaGoToLastLevel(lua_State*) {
    const uint32_t count = LevelCount(m_levelFactory.Get());
    // With no levels, count - 1 would wrap to the largest uint32, so the zero case is skipped.
    if (count != 0) GoToLevel(count - 1);
    return 0;
}

int32_t Game::LuaGoToFirstLevel(lua_State*) {
    if (LevelCount(m_levelFactory.Get()) != 0) GoToLevel(0);
    return 0;
}

int32_t Game::LuaGoToStartingLevel(lua_State*) {
    // The start index may come from a saved game and is not checked on load, so it is compared
    // with the level count here.
    if (m_startLevelIndex < LevelCount(m_levelFactory.Get())) GoToLevel(m_startLevelIndex);
    return 0;
}

int32_t Game::LuaRestartLevel(lua_State*) {
    // A restart asks GoToLevel for the current index again, through the same path as any other
    // level change.
    if (m_currentLevelIndex < LevelCount(m_levelFactory.Get())) GoToLevel(m_currentLevelIndex);
    return 0;
}

// --------------------------------------------------- saved games and replays

int32_t Game::LuaSave(lua_State* state) {
    Core::String name;
    // The request only records a path: ProcessFileRequests writes the file on a later frame. The
    // script gets no result, and a refused name or a network game makes the call do nothing
    // silently.
    if (CheckString(state, 1, name)) RequestSave(name);
    return 0;
}

int32_t Game::LuaLoad(lua_State* state) {
    Core::String name;
    // The load also waits for the next frame; a file that fails to read rebuilds the running level
    // instead.
    if (CheckString(state, 1, name)) RequestLoad(name);
    return 0;
}

int32_t Game::LuaReplayRecordingStart(lua_State* state) {
    Core::String name;
    // The name is the replay's base name; the game adds the suffixes of the start state and the
    // data file itself.
    if (CheckString(state, 1, name)) StartReplayRecording(name);
    return 0;
}

int32_t Game::LuaReplayRecordingStop(lua_State*) {
    StopReplayRecording();
    return 0;
}

int32_t Game::LuaReplayStart(lua_State* state) {
    Core::String name;
    if (CheckString(state, 1, name)) StartReplay(name);
    return 0;
}

int32_t Game::LuaReplayStop(lua_State*) {
    // Does nothing unless a playback runs; otherwise the state saved before the playback is loaded
    // on a later frame.
    EndReplay();
    return 0;
}

int32_t Game::LuaGetSavedGames(lua_State* state) {
    std::vector<Core::String> names;
    // Files ending in the saved-game or replay-data suffix, in any letter case, are left out.
    ListSavedGames(names);
    return PushNameList(state, names);
}

int32_t Game::LuaGetReplayFiles(lua_State* state) {
    std::vector<Core::String> names;
    // Each name comes back without the replay-data suffix, ready to pass to ReplayStart.
    ListReplayFiles(names);
    return PushNameList(state, names);
}

// ------------------------------------------------------ engines and settings

int32_t Game::LuaGetCollisionEngine(lua_State* state) { return PushObjectOrNil(state, m_collisionEngine); }

int32_t Game::LuaGetPhysicsEngine(lua_State* state) { return PushObjectOrNil(state, m_physicsEngine); }

// Pushes nothing, so the script gets nil.
int32_t Game::LuaGetSoundEngine(lua_State*) { return 0; }

int32_t Game::LuaGetNetworkEngine(lua_State* state) { return PushObjectOrNil(state, m_network); }

int32_t Game::LuaGetSceneGraph(lua_State*) { return 0; }

int32_t Game::LuaSetMasterVolume(lua_State* state) {
    if (HasArguments(state, 1)) SetMasterVolume(CheckFloat(state, 1));
    return 0;
}

int32_t Game::LuaGetMasterVolume(lua_State* state) { return PushNumber(state, GetMasterVolume()); }

int32_t Game::LuaGetResolutionWidth(lua_State* state) { return PushNumber(state, m_resolutionWidth); }

int32_t Game::LuaGetResolutionHeight(lua_State* state) { return PushNumber(state, m_resolutionHeight); }

int32_t Game::LuaSetDesiredFrameRate(lua_State* state) {
    if (HasArguments(state, 1)) SetDesiredFrameRate(luaL_checknumber(state, 1));
    return 0;
}

int32_t Game::LuaLockFrameRate(lua_State* state) {
    // lua_toboolean treats only nil and false as false; the number 0 locks the rate.
    if (HasArguments(state, 1)) LockFrameRate(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t Game::LuaIsFrameRateLocked(lua_State* state) { return PushBoolean(state, IsFrameRateLocked()); }

int32_t Game::LuaGetDesiredFrameRate(lua_State* state) { return PushNumber(state, GetDesiredFrameRate()); }

int32_t Game::LuaGetCurrentFrameRate(lua_State* state) { return PushNumber(state, GetCurrentFrameRate()); }

int32_t Game::LuaGetKeyboard(lua_State* state) { return PushObjectOrNil(state, GetKeyboard()); }

int32_t Game::LuaGetMouse(lua_State* state) { return PushObjectOrNil(state, GetMouse()); }

int32_t Game::LuaSetVSync(lua_State* state) {
    if (HasArguments(state, 1)) SetVSync(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t Game::LuaIsVSync(lua_State* state) { return PushBoolean(state, IsVSync()); }

int32_t Game::LuaToggleFullScreen(lua_State* state) {
    if (HasArguments(state, 1)) ToggleFullScreen(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t Game::LuaIsFullScreen(lua_State* state) { return PushBoolean(state, IsFullScreen()); }

int32_t Game::LuaAutoToggleFullScreen(lua_State*) {
    AutoToggleFullScreen();
    return 0;
}

int32_t Game::LuaSetOneWayCollision(lua_State* state) {
    // Stored as the byte 1 or 0, which Save writes and LoadSavedGame restores with the game.
    if (HasArguments(state, 1)) oneSidedContact = lua_toboolean(state, 1) != 0 ? 1 : 0;
    return 0;
}

// ---------------------------------------- collision assets, managed objects

int32_t Game::LuaAddCollisionAssets(lua_State* state) {
    // Returns null for a missing argument or an object of another type, and the call then does
    // nothing.
    Collision2D::CollisionActor* actor = Script::ToObject<Collision2D::CollisionActor>(state, 1);
    if (!actor) return 0;
    // The game deletes each of its actors once: an actor handed over twice
    // stays one entry.
    if (std::find(m_collisionAssets.begin(), m_collisionAssets.end(), actor) != m_collisionAssets.end()) return 0;
    // The actor joins m_collisionAssets, which Save writes in order and LoadSavedGame extends.
    AddCollisionAssets(actor);
    return 0;
}

int32_t Game::LuaGetCollisionAssets(lua_State* state) { return PushObjectList(state, m_collisionAssets); }

int32_t Game::LuaAddManagedObject(lua_State* state) { return AddManagedObjectRow(state, *this); }

// ------------------------------------------------------------------ network

int32_t Game::LuaNetworkStart(lua_State* state) {
    Core::String networkId;
    // Whether the start succeeded is not passed back to the script.
    if (CheckString(state, 1, networkId)) NetworkStart(networkId);
    return 0;
}

// Without a network manager the result is false.
int32_t Game::LuaNetworkShutdown(lua_State* state) { return PushBoolean(state, m_network && m_network->Shutdown()); }

int32_t Game::LuaHostNetworkGame(lua_State* state) {
    // With fewer than four arguments nothing is pushed, not even false.
    if (!HasArguments(state, 4)) return 0;
    Core::String session, player, password;
    // A failed CheckString leaves the string empty and the call goes on.
    CheckString(state, 1, session);
    CheckString(state, 2, player);
    CheckString(state, 3, password);
    // luaL_checknumber raises a Lua error for a non-number; the value is then converted to int32.
    const int32_t maxPlayers = Script::ToInt32(luaL_checknumber(state, 4));
    return PushBoolean(state, HostNetworkGame(session, player, password, maxPlayers));
}

int32_t Game::LuaJoinNetworkGame(lua_State* state) {
    if (!HasArguments(state, 3)) return 0;
    Core::String player, password;
    CheckString(state, 1, player);
    // All three arguments are read before the session is tested.
    const KivBroadcast* session = Script::ToObject<KivBroadcast>(state, 2);
    CheckString(state, 3, password);
    // A missing or wrongly typed session pushes nothing, not false.
    if (!session) return 0;
    return PushBoolean(state, m_network && m_network->Join(player, session->GetAddress(), password));
}

int32_t Game::LuaIsNetworkGame(lua_State* state) { return PushBoolean(state, m_network && m_network->IsNetworkGame()); }

int32_t Game::LuaIsServer(lua_State* state) { return PushBoolean(state, m_network && m_network->IsServer()); }

int32_t Game::LuaGetOnlineSessionsCount(lua_State* state) {
    // Sessions are indexed from 0 for GetOnlineSession: with 3 sessions the valid indexes are 0 to
    // 2.
    return PushNumber(state, static_cast<lua_Number>(m_onlineSessions.size()));
}

int32_t Game::LuaGetOnlineSession(lua_State* state) {
    int32_t index = -1;
    if (!Script::ReadInt32Argument(state, 1, index)) return 0;
    // An out-of-range index, or a negative one, pushes nothing.
    if (index < 0 || static_cast<size_t>(index) >= m_onlineSessions.size()) return 0;
    // Stack room is reserved before the session's values are pushed.
    luaL_checkstack(state, 4, "no room for the result");
    return KivBroadcast::PushCopyToLua(state, m_onlineSessions[static_cast<size_t>(index)]);
}

}  // namespace Brimwork
