// Script glue of the mouse: position and button queries.

#include <lua.hpp>

#include "input/Input_MouseImp.h"
#include "input/Input_ScriptArguments.h"

namespace Input {

namespace {

// A button query: no result without a button number.
template <class Query>
int PushButtonQuery(lua_State* state, Query query) {
    int32_t button = 0;
    if (!ReadIntegerArgument(state, 1, button)) return 0;
    lua_pushboolean(state, query(button));
    return 1;
}

}  // namespace

int MouseImp::GetPosition(lua_State* state) {
    luaL_checkstack(state, 4, "no room for the mouse position");
    Math::Vector2D position = GetPosition();
    lua_getglobal(state, "CreatePoint");
    if (lua_pcall(state, 0, 1, 0) != 0 || !lua_istable(state, -1)) {
        lua_pop(state, 1);
        lua_newtable(state);
    }
    lua_pushnumber(state, position.x);
    lua_setfield(state, -2, "X");
    lua_pushnumber(state, position.y);
    lua_setfield(state, -2, "Y");
    return 1;
}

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

int MouseImp::IsPressed(lua_State* state) {
    return PushButtonQuery(state, [this](int32_t button) { return IsPressed(button); });
}

int MouseImp::IsTriggered(lua_State* state) {
    return PushButtonQuery(state, [this](int32_t button) { return IsTriggered(button); });
}

int MouseImp::IsDown(lua_State* state) {
    return PushButtonQuery(state, [this](int32_t button) { return IsDown(button); });
}

int MouseImp::IsUp(lua_State* state) {
    return PushButtonQuery(state, [this](int32_t button) { return IsUp(button); });
}

int MouseImp::IsCursorVisible(lua_State* state) {
    lua_pushboolean(state, IsCursorVisible());
    return 1;
}

}  // namespace Input
