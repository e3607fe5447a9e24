// Script glue of the keyboard: key queries by engine key code.

#include <lua.hpp>

#include "input/Input_KeyboardImp.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace Input {

namespace {

// The integer argument at index, truncated as the script library does (a
// wild number names nothing); false when there is no argument.
bool ReadIntegerArgument(lua_State* state, int index, int32_t& value) {
    if (lua_isnoneornil(state, index)) return false;
    value = Script::ToInt32(lua_tonumber(state, index));
    return true;
}

// A key query: no result without a key code.
template <class Query>
int PushKeyQuery(lua_State* state, Query query) {
    int32_t key = 0;
    if (!ReadIntegerArgument(state, 1, key)) return 0;
    lua_pushboolean(state, query(key));
    return 1;
}

}  // namespace

int KeyboardImp::IsPressed(lua_State* state) {
    return PushKeyQuery(state, [this](int32_t key) { return IsPressed(key); });
}

int KeyboardImp::IsTriggered(lua_State* state) {
    return PushKeyQuery(state, [this](int32_t key) { return IsTriggered(key); });
}

int KeyboardImp::IsDown(lua_State* state) {
    return PushKeyQuery(state, [this](int32_t key) { return IsDown(key); });
}

int KeyboardImp::IsUp(lua_State* state) {
    return PushKeyQuery(state, [this](int32_t key) { return IsUp(key); });
}

int KeyboardImp::AnyKey(lua_State* state) {
    lua_pushboolean(state, AnyKey());
    return 1;
}

int KeyboardImp::GetPressed(lua_State* state) {
    int32_t key = 0;
    if (!GetPressed(key)) return 0;
    lua_pushinteger(state, key);
    return 1;
}

int KeyboardImp::GetTriggered(lua_State* state) {
    int32_t key = 0;
    if (!GetTriggered(key)) return 0;
    lua_pushinteger(state, key);
    return 1;
}

int KeyboardImp::GetKeyAsChar(lua_State* state) {
    int32_t key = 0;
    if (!ReadIntegerArgument(state, 1, key)) return 0;
    lua_pushinteger(state, static_cast<unsigned char>(GetKeyAsChar(key)));
    return 1;
}

namespace {

const Script::MethodRow<KeyboardImp> kMethods[] = {
    {"IsPressed", &KeyboardImp::IsPressed},
    {"IsTriggered", &KeyboardImp::IsTriggered},
    {"IsDown", &KeyboardImp::IsDown},
    {"IsUp", &KeyboardImp::IsUp},
    {"AnyKey", &KeyboardImp::AnyKey},
    {"GetPressed", &KeyboardImp::GetPressed},
    {"GetTriggered", &KeyboardImp::GetTriggered},
    {"GetKeyAsChar", &KeyboardImp::GetKeyAsChar},
    {nullptr, nullptr},
};
Script::ScriptTable<KeyboardImp> s_table("KeyboardImp", kMethods);

}  // namespace

}  // namespace Input
