#pragma once
// Argument handling shared by the collision subsystem's script bindings
// (a private header: only the *_Script.cpp files include it). Bindings read
// their first argument at stack index 1; one given fewer arguments than it
// needs does nothing and returns no result.

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "math/Math_ScriptValues.h"
#include "math/Math_Vector2D.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace Collision2D::ScriptSupport {

inline bool HasArguments(lua_State* state, int count) { return lua_gettop(state) >= count; }

// A required number: a script error when the value is not one.
inline int32_t CheckInt32(lua_State* state, int index) { return Script::ToInt32(luaL_checknumber(state, index)); }
inline float CheckFloat(lua_State* state, int index) { return static_cast<float>(luaL_checknumber(state, index)); }
inline bool ToFlag(lua_State* state, int index) { return lua_toboolean(state, index) != 0; }

// A point table's "X" and "Y"; (0, 0) for a value that is not a table.
inline Math::Vector2D ToPoint(lua_State* state, int index) { return LuaToPoint(state, index); }

// A collision id from a script number. Ids travel as numbers, signed or not
// (a record's id is signed: layers from 128 give negative numbers), so the
// value is truncated and taken modulo 2^32.
inline uint32_t CheckCollisionId(lua_State* state, int index) {
    const lua_Number value = luaL_checknumber(state, index);
    if (!(value > -4294967296.0 && value < 4294967296.0)) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

inline int PushBoolean(lua_State* state, bool value) {
    lua_pushboolean(state, value);
    return 1;
}

inline int PushNumber(lua_State* state, lua_Number value) {
    lua_pushnumber(state, value);
    return 1;
}

// Pushes the point as a script point table; returns 1.
inline int PushPointResult(lua_State* state, const Math::Vector2D& p) {
    luaL_checkstack(state, 4, "no room for a point");
    ::PushPoint(state, p);
    return 1;
}

// A new table whose keys 1, 2, 3 ... hold the non-null entries of a list,
// each pushed by push(state, entry); returns 1.
template <class List, class Push>
int PushList(lua_State* state, const List& list, Push push) {
    luaL_checkstack(state, 4, "no room for a list");
    lua_createtable(state, static_cast<int>(list.size()), 0);
    const int table = lua_gettop(state);
    int key = 1;
    for (const auto& entry : list) {
        if (!push(state, entry)) continue;
        lua_rawseti(state, table, key++);
    }
    return 1;
}

}  // namespace Collision2D::ScriptSupport
