// Script glue of the keyboard: key queries by engine key code.

#include <lua.hpp>

#include "input/Input_KeyboardImp.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace Input {

// Each key test hands reading the key code and pushing the boolean to Script::PushInt32Query, with
// the C++ query of the same name as the test.
int KeyboardImp::IsPressed(lua_State* state) {
    return Script::PushInt32Query(state, [this](int32_t key) { return IsPressed(key); });
}

int KeyboardImp::IsTriggered(lua_State* state) {
    return Script::PushInt32Query(state, [this](int32_t key) { return IsTriggered(key); });
}

int KeyboardImp::IsDown(lua_State* state) {
    return Script::PushInt32Query(state, [this](int32_t key) { return IsDown(key); });
}

int KeyboardImp::IsUp(lua_State* state) {
    return Script::PushInt32Query(state, [this](int32_t key) { return IsUp(key); });
}

int KeyboardImp::AnyKey(lua_State* state) {
    lua_pushboolean(state, AnyKey());
    return 1;
}

// Without a pressed key the binding returns no values, so a script reading the result sees nil
// rather than a key code.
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

// A missing argument yields no values; otherwise the char is widened through unsigned char, so a
// byte such as 0xE9 reaches the script as 233, never as a negative number.
int KeyboardImp::GetKeyAsChar(lua_State* state) {
    int32_t key = 0;
    if (!Script::ReadInt32Argument(state, 1, key)) return 0;
    lua_pushinteger(state, static_cast<unsigned char>(GetKeyAsChar(key)));
    return 1;
}

namespace {

// Each row pairs a script name with a binding; the null row ends the list.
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
