#pragma once
// Argument and result handling shared by the GUI's script bindings (a
// private header: it brings in Lua). Every binding finds its first argument
// at stack index 1; a setter reads only when an argument is there.

#include <lua.hpp>

#include <cstdint>
#include <string_view>

#include "core/Core_String.h"
#include "math/Math_Color.h"
#include "script/Lua_ScriptValues.h"

namespace GUI::ScriptArguments {

inline bool HasArgument(lua_State* state) { return lua_gettop(state) >= 1; }

inline void Reserve(lua_State* state) { luaL_checkstack(state, 4, "no room for the control's results"); }

inline int32_t PushNumber(lua_State* state, float value) {
    Reserve(state);
    lua_pushnumber(state, value);
    return 1;
}

inline int32_t PushBoolean(lua_State* state, bool value) {
    Reserve(state);
    lua_pushboolean(state, value);
    return 1;
}

inline int32_t PushText(lua_State* state, const Core::String& text) {
    Reserve(state);
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

inline Core::String CheckText(lua_State* state, int index) {
    size_t length = 0;
    const char* text = luaL_checklstring(state, index, &length);
    return Core::String(std::string_view(text, length));
}

inline float CheckNumber(lua_State* state, int index) { return static_cast<float>(luaL_checknumber(state, index)); }

inline bool ToBoolean(lua_State* state, int index) { return lua_toboolean(state, index) != 0; }

inline Math::Color ToColor(lua_State* state, int index) {
    Math::Color color;
    LuaToColor(state, index, color.r, color.g, color.b, color.a);
    return color;
}

inline int32_t PushColorValue(lua_State* state, const Math::Color& color) {
    Reserve(state);
    PushColor(state, color.r, color.g, color.b, color.a);
    return 1;
}

}  // namespace GUI::ScriptArguments
