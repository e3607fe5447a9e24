// Script glue of found sessions ("KivBroadcast").

#include <lua.hpp>

#include "network/Brimwork_KivBroadcast.h"
#include "network/Brimwork_NetPayload.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

// Pushes this object under the "KivBroadcast" script table without handing ownership to the
// script.
int32_t KivBroadcast::PushToLua(lua_State* state) { return Script::PushObject(state, this, "KivBroadcast"); }

int32_t KivBroadcast::PushCopyToLua(lua_State* state, const KivBroadcast& session) {
    // The heap copy goes to PushOwnedObject, so it lives for as long as the script keeps it.
    return Script::PushOwnedObject(state, new KivBroadcast(session), "KivBroadcast");
}

int32_t KivBroadcast::GetNetworkID(lua_State* state) {
    // Pushes the length CTextLength reports rather than the string's full size.
    lua_pushlstring(state, m_networkId.data(), CTextLength(m_networkId));
    return 1;
}

int32_t KivBroadcast::GetHostName(lua_State* state) {
    lua_pushlstring(state, m_hostName.data(), CTextLength(m_hostName));
    return 1;
}

int32_t KivBroadcast::GetSessionMaxPlayers(lua_State* state) {
    // The int32 count reaches the script as a Lua number.
    lua_pushnumber(state, m_maxPlayers);
    return 1;
}

int32_t KivBroadcast::GetSessionPlayersNumber(lua_State* state) {
    lua_pushnumber(state, m_players);
    return 1;
}

int32_t KivBroadcast::IsPasswordProtected(lua_State* state) {
    lua_pushboolean(state, m_passwordProtected != 0);
    return 1;
}

namespace {

// These names are what scripts call. The {nullptr, nullptr} row ends the table.
const Script::MethodRow<KivBroadcast> kMethods[] = {
    {"GetNetworkID", &KivBroadcast::GetNetworkID},
    {"GetHostName", &KivBroadcast::GetHostName},
    {"GetSessionMaxPlayers", &KivBroadcast::GetSessionMaxPlayers},
    {"GetSessionPlayersNumber", &KivBroadcast::GetSessionPlayersNumber},
    {"IsPasswordProtected", &KivBroadcast::IsPasswordProtected},
    {nullptr, nullptr},
};
// Built during static initialisation of this file, before any script can use the "KivBroadcast"
// table.
Script::ScriptTable<KivBroadcast> s_table("KivBroadcast", kMethods);

}  // namespace

}  // namespace Brimwork
