// Script glue of the mouse: position and button queries.

#include <lua.hpp>

#include "input/Input_MouseImp.h"
#include "math/Math_ScriptValues.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace Input {

// The position is the one GetClientPosition reports, frame pixels counted from the bottom left, or
// the snapshot's pair for a remote mouse.
int MouseImp::GetPosition(lua_State* state) {
    PushPoint(state, GetPosition());
    return 1;
}

// lua_pushnumber hands the integer over as a Lua number, unlike the keyboard's integer pushes.
int MouseImp::GetPositionX(lua_State* state) {
    lua_pushnumber(state, GetPositionX());
    return 1;
}

int MouseImp::GetPositionY(lua_State* state) {
    lua_pushnumber(state, GetPositionY());
    return 1;
}

int MouseImp::IsInWindow(lua_State* state) {
    lua_pushboolean(state, IsInWindow());
    return 1;
}

int MouseImp::IsMoved(lua_State* state) {
    lua_pushboolean(state, IsMoved());
    return 1;
}

// A button outside 0..2 makes Record return null, so the query answers false.
int MouseImp::IsPressed(lua_State* state) {
    return Script::PushInt32Query(state, [this](int32_t button) { return IsPressed(button); });
}

int MouseImp::IsTriggered(lua_State* state) {
    return Script::PushInt32Query(state, [this](int32_t button) { return IsTriggered(button); });
}

int MouseImp::IsDown(lua_State* state) {
    return Script::PushInt32Query(state, [this](int32_t button) { return IsDown(button); });
}

int MouseImp::IsUp(lua_State* state) {
    return Script::PushInt32Query(state, [this](int32_t button) { return IsUp(button); });
}

// For a remote mouse this is byte 26 of the last applied snapshot, not the local cursor.
int MouseImp::IsCursorVisible(lua_State* state) {
    lua_pushboolean(state, IsCursorVisible());
    return 1;
}

namespace {

// The null row ends the list.
const Script::MethodRow<MouseImp> kMethods[] = {
    {"GetPosition", &MouseImp::GetPosition},
    {"GetPositionX", &MouseImp::GetPositionX},
    {"GetPositionY", &MouseImp::GetPositionY},
    {"IsInWindow", &MouseImp::IsInWindow},
    {"IsMoved", &MouseImp::IsMoved},
    {"IsPressed", &MouseImp::IsPressed},
    {"IsTriggered", &MouseImp::IsTriggered},
    {"IsDown", &MouseImp::IsDown},
    {"IsUp", &MouseImp::IsUp},
    {"IsCursorVisible", &MouseImp::IsCursorVisible},
    {nullptr, nullptr},
};
// The class name here is the one PushToLua passes to Core::PushObject.
Script::ScriptTable<MouseImp> s_table("MouseImp", kMethods);

}  // namespace

}  // namespace Input
