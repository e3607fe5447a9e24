// Script glue of network players ("KivPlayer") and groups ("KivGroup").

#include <lua.hpp>

#include "network/Brimwork_KivGroup.h"
#include "network/Brimwork_KivPlayer.h"
#include "network/Brimwork_NetPayload.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace Brimwork {

namespace {

// Stops at the first NUL, as records do, so scripts see the same name that travels in a record.
void PushCText(lua_State* state, const Core::String& text) {
    lua_pushlstring(state, text.data(), CTextLength(text));
}

// Ids are pushed as unsigned 32-bit numbers: never negative.
void PushId(lua_State* state, int32_t id) { lua_pushnumber(state, static_cast<lua_Number>(static_cast<uint32_t>(id))); }

// A player named by id (a number, truncated) or name (a string) in the group;
// nothing pushed without an argument.
template <class ById, class ByName>
int32_t ByIdOrName(lua_State* state, ById byId, ByName byName) {
    // A numeric string such as "5" has type LUA_TSTRING and is looked up by name, not by id. Any
    // type but number and string returns -1, which callers turn into no result.
    const int type = lua_type(state, 1);
    if (type == LUA_TNUMBER) return byId(Script::ToInt32(lua_tonumber(state, 1)));
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(state, 1, &length);
        return byName(Core::String(std::string_view(text, length)));
    }
    return -1;
}

}  // namespace

int32_t KivPlayer::PushToLua(lua_State* state) { return Script::PushObject(state, this, "KivPlayer"); }

int32_t KivPlayer::GetName(lua_State* state) {
    PushCText(state, m_name);
    return 1;
}

int32_t KivPlayer::IsLocal(lua_State* state) {
    lua_pushboolean(state, m_local != 0);
    return 1;
}

int32_t KivPlayer::IsHost(lua_State* state) {
    lua_pushboolean(state, m_host != 0);
    return 1;
}

// Because of the unsigned conversion, an id of -1 reaches scripts as 4294967295.
int32_t KivPlayer::GetID(lua_State* state) {
    PushId(state, m_id);
    return 1;
}

// Milliseconds from the last timed ping reply; 0 until one is timed.
int32_t KivPlayer::GetPingTime(lua_State* state) {
    lua_pushnumber(state, m_pingTime);
    return 1;
}

int32_t KivGroup::PushToLua(lua_State* state) { return Script::PushObject(state, this, "KivGroup"); }

int32_t KivGroup::GetName(lua_State* state) {
    PushCText(state, m_name);
    return 1;
}

int32_t KivGroup::GetID(lua_State* state) {
    PushId(state, m_groupId);
    return 1;
}

// Pushes the owner pointer, which may be null.
int32_t KivGroup::GetOwner(lua_State* state) { return Script::PushObject(state, m_owner.Get(), "KivPlayer"); }

// Only userdata is accepted; any other argument returns no result.
int32_t KivGroup::AddPlayer(lua_State* state) {
    if (!lua_isuserdata(state, 1)) return 0;
    // A userdata that is no player adds nothing.
    lua_pushboolean(state, AddPlayer(Script::ToObject<KivPlayer>(state, 1)));
    return 1;
}

int32_t KivGroup::RemovePlayer(lua_State* state) {
    // Each lambda pushes a boolean and, through the comma operator, reports one result.
    const int32_t pushed = ByIdOrName(
        state, [&](int32_t id) { return lua_pushboolean(state, RemovePlayer(id)), 1; },
        [&](const Core::String& name) { return lua_pushboolean(state, RemovePlayer(name)), 1; });
    return pushed < 0 ? 0 : pushed;
}

// Follows the same argument rules as RemovePlayer, but pushes the found player instead of a
// boolean.
int32_t KivGroup::QueryPlayer(lua_State* state) {
    const int32_t pushed = ByIdOrName(
        state, [&](int32_t id) { return Script::PushObject(state, FindPlayerById(id), "KivPlayer"); },
        [&](const Core::String& name) { return Script::PushObject(state, FindPlayerByName(name), "KivPlayer"); });
    return pushed < 0 ? 0 : pushed;
}

// The member count goes through PushId, so it is pushed as an unsigned number.
int32_t KivGroup::GetSize(lua_State* state) {
    PushId(state, GetSize());
    return 1;
}

namespace {

// Lists the methods scripts can call on a KivPlayer userdata; the null row closes the list.
const Script::MethodRow<KivPlayer> kPlayerMethods[] = {
    {"GetName", &KivPlayer::GetName},
    {"IsLocal", &KivPlayer::IsLocal},
    {"IsHost", &KivPlayer::IsHost},
    {"GetID", &KivPlayer::GetID},
    {"GetPingTime", &KivPlayer::GetPingTime},
    {nullptr, nullptr},
};
// Built during static initialization, like the group table below.
Script::ScriptTable<KivPlayer> s_playerTable("KivPlayer", kPlayerMethods);

// Lists KivGroup's script methods; the null row closes the list.
const Script::MethodRow<KivGroup> kGroupMethods[] = {
    {"GetName", &KivGroup::GetName},
    {"GetID", &KivGroup::GetID},
    {"GetOwner", &KivGroup::GetOwner},
    {"AddPlayer", &KivGroup::AddPlayer},
    {"RemovePlayer", &KivGroup::RemovePlayer},
    {"QueryPlayer", &KivGroup::QueryPlayer},
    {"GetSize", &KivGroup::GetSize},
    {nullptr, nullptr},
};
Script::ScriptTable<KivGroup> s_groupTable("KivGroup", kGroupMethods);

}  // namespace

}  // namespace Brimwork
