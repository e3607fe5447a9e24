// Script glue of the network manager ("KivNet"). Player, group and object
// arguments must be engine userdata of their class; anything else counts as
// missing.

#include <lua.hpp>

#include "network/Brimwork_KivNet.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace Brimwork {

namespace {

// The string argument at index (numbers convert, as scripts expect); false
// for anything else.
bool ReadString(lua_State* state, int index, Core::String& text) {
    // Numbers pass lua_isstring, and lua_tolstring then turns the stack slot itself into a string.
    // The copy takes the explicit length, so embedded NULs survive.
    if (!lua_isstring(state, index)) return false;
    size_t length = 0;
    const char* bytes = lua_tolstring(state, index, &length);
    text = Core::String(std::string_view(bytes, length));
    return true;
}

// Returns 1, the number of results pushed, so a binding can return its value directly.
int32_t PushBoolean(lua_State* state, bool value) {
    lua_pushboolean(state, value);
    return 1;
}

}  // namespace

int32_t KivNet::PushToLua(lua_State* state) { return Script::PushObject(state, this, "KivNet"); }

// Fewer than two arguments give no result. A second argument that is not text still makes the
// call, with name as constructed, because ReadString's answer is not checked.
int32_t KivNet::AddBaseNetObject(lua_State* state) {
    Core::String name;
    if (lua_gettop(state) < 2) return 0;
    ReadString(state, 2, name);
    return PushBoolean(state, AddBaseNetObject(Script::ToObject<Core::Object>(state, 1), name));
}

// Pushes nothing in any case; an argument that is no player is ignored.
int32_t KivNet::RemoveNetObjectsControlledBy(lua_State* state) {
    if (KivPlayer* player = Script::ToObject<KivPlayer>(state, 1)) RemoveNetObjectsControlledBy(player);
    return 0;
}

// No result when argument 1 is no group; otherwise one boolean.
int32_t KivNet::CreateGroup(lua_State* state) {
    KivGroup* group = Script::ToObject<KivGroup>(state, 1);
    if (!group) return 0;
    return PushBoolean(state, CreateGroup(group));
}

int32_t KivNet::DestroyGroup(lua_State* state) {
    KivGroup* group = Script::ToObject<KivGroup>(state, 1);
    if (!group) return 0;
    return PushBoolean(state, DestroyGroup(group));
}

// Arguments are the reliable flag, the text, then either a notify flag (three arguments) or a
// group and a flag (four or more). For example, (true, "hi") sends with the flag false. With four
// arguments, a third argument that is no group reaches the group overload as missing, and
// arguments past the fourth are ignored.
int32_t KivNet::SendTextMessage(lua_State* state) {
    const int count = lua_gettop(state);
    Core::String text;
    if (count < 2 || !ReadString(state, 2, text)) return 0;
    const bool reliable = lua_toboolean(state, 1) != 0;
    if (count == 2) return PushBoolean(state, SendTextMessage(reliable, text, false));
    if (count == 3) return PushBoolean(state, SendTextMessage(reliable, text, lua_toboolean(state, 3) != 0));
    KivGroup* group = Script::ToObject<KivGroup>(state, 3);
    return PushBoolean(state, SendTextMessage(reliable, text, group, lua_toboolean(state, 4) != 0));
}

// Needs the reliable flag, text and player. A missing fourth argument means false, and a third
// argument that is no player is passed on as missing.
int32_t KivNet::SendTextMessageToPlayer(lua_State* state) {
    const int count = lua_gettop(state);
    Core::String text;
    if (count < 3 || !ReadString(state, 2, text)) return 0;
    const bool notify = count >= 4 && lua_toboolean(state, 4) != 0;
    return PushBoolean(state, SendTextMessageToPlayer(lua_toboolean(state, 1) != 0, text,
                                                      Script::ToObject<KivPlayer>(state, 3), notify));
}

int32_t KivNet::SendDataMessage(lua_State*) { return 0; }

int32_t KivNet::SendDataMessageToPlayer(lua_State*) { return 0; }

// The type is tested before reading, so a number is looked up by id and never as a name; any other
// type gives no result.
int32_t KivNet::QueryPlayer(lua_State* state) {
    Core::String name;
    if (lua_type(state, 1) == LUA_TNUMBER)
        return Script::PushObject(state, FindPlayerById(Script::ToInt32(lua_tonumber(state, 1))), "KivPlayer");
    if (lua_type(state, 1) == LUA_TSTRING && ReadString(state, 1, name))
        return Script::PushObject(state, FindPlayerByName(name), "KivPlayer");
    return 0;
}

// The owner at argument 2 may be absent and is then passed as null to either finder.
int32_t KivNet::QueryGroup(lua_State* state) {
    KivPlayer* owner = Script::ToObject<KivPlayer>(state, 2);
    Core::String name;
    if (lua_type(state, 1) == LUA_TNUMBER)
        return Script::PushObject(state, FindGroupById(Script::ToInt32(lua_tonumber(state, 1)), owner), "KivGroup");
    if (lua_type(state, 1) == LUA_TSTRING && ReadString(state, 1, name))
        return Script::PushObject(state, FindGroupByName(name, owner), "KivGroup");
    return 0;
}

// The player list is copied. An empty session, or a stack that cannot grow by three slots, yields
// nil instead of an empty table. Otherwise players fill indexes 1..n, and lua_rawseti pops each
// one so the table stays on top.
int32_t KivNet::GetSessionPlayers(lua_State* state) {
    const std::vector<KivPlayer*> players = m_allPlayers->GetPlayers();
    if (players.empty() || !lua_checkstack(state, 3)) {
        lua_pushnil(state);
        return 1;
    }
    lua_createtable(state, static_cast<int>(players.size()), 0);
    int index = 1;
    for (KivPlayer* player : players) {
        Script::PushObject(state, player, "KivPlayer");
        lua_rawseti(state, -2, index++);
    }
    return 1;
}

int32_t KivNet::GetSessionPlayersNumber(lua_State* state) {
    lua_pushnumber(state, m_allPlayers->GetSize());
    return 1;
}

int32_t KivNet::GetLocalPlayer(lua_State* state) { return Script::PushObject(state, m_localPlayer.Get(), "KivPlayer"); }

// Pushes the stored time-out value unchanged as a Lua number.
int32_t KivNet::GetBroadcastTimeOut(lua_State* state) {
    lua_pushnumber(state, m_foundSessionTimeOut);
    return 1;
}

namespace {

// Maps script names to the overloads that take the Lua state. The null row closes the list, as
// with luaL_Reg arrays.
const Script::MethodRow<KivNet> kMethods[] = {
    {"AddBaseNetObject", &KivNet::AddBaseNetObject},
    {"RemoveNetObjectsControlledBy", &KivNet::RemoveNetObjectsControlledBy},
    {"CreateGroup", &KivNet::CreateGroup},
    {"DestroyGroup", &KivNet::DestroyGroup},
    {"SendTextMessage", &KivNet::SendTextMessage},
    {"SendTextMessageToPlayer", &KivNet::SendTextMessageToPlayer},
    {"SendDataMessage", &KivNet::SendDataMessage},
    {"SendDataMessageToPlayer", &KivNet::SendDataMessageToPlayer},
    {"QueryPlayer", &KivNet::QueryPlayer},
    {"QueryGroup", &KivNet::QueryGroup},
    {"GetSessionPlayers", &KivNet::GetSessionPlayers},
    {"GetSessionPlayersNumber", &KivNet::GetSessionPlayersNumber},
    {"GetLocalPlayer", &KivNet::GetLocalPlayer},
    {"GetBroadcastTimeOut", &KivNet::GetBroadcastTimeOut},
    {nullptr, nullptr},
};
// Being at namespace scope, it is built during static initialization, before main runs.
Script::ScriptTable<KivNet> s_table("KivNet", kMethods);

}  // namespace

}  // namespace Brimwork
