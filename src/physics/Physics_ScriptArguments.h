#pragma once
// What the physics bindings share when they read arguments and push
// results: the argument-count test, ids and numbers as the script library
// reads them, 1/0 answers, objects (nil for none) and tables filled in
// place. Private to the physics bindings; it brings in the Lua header.

#include <lua.hpp>

#include <cstdint>

#include "core/Core_Object.h"
#include "math/Math_ScriptValues.h"
#include "math/Math_Vector2D.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace Physics2D::ScriptArguments {

// A binding given fewer values than it reads does nothing and returns no
// result.
inline bool Has(lua_State* state, int count) { return lua_gettop(state) >= count; }

// A number argument; a non-number raises the script library's argument
// error. Call these before making anything with a destructor: the error
// leaves the binding without unwinding it.
inline float CheckFloat(lua_State* state, int index) { return static_cast<float>(luaL_checknumber(state, index)); }
// An id: the number truncated toward zero; a negative or huge one names no
// body.
inline uint32_t CheckId(lua_State* state, int index) {
    return static_cast<uint32_t>(Script::ToInt32(luaL_checknumber(state, index)));
}

inline int32_t PushNumber(lua_State* state, lua_Number value) {
    lua_pushnumber(state, value);
    return 1;
}
// A yes-or-no answer as the number 1 or 0.
inline int32_t PushFlag(lua_State* state, bool value) { return PushNumber(state, value ? 1 : 0); }
// The object through its own push, or nil when there is none.
inline int32_t PushObjectOrNil(lua_State* state, Core::Object* object) {
    if (!object || object->PushToLua(state) == 0) lua_pushnil(state);
    return 1;
}
inline int32_t PushPointResult(lua_State* state, const Math::Vector2D& point) {
    PushPoint(state, point);
    return 1;
}
inline int32_t PushVectorResult(lua_State* state, const Math::Vector2D& vector) {
    PushVector(state, vector);
    return 1;
}
// Writes "X" and "Y" into the table at index; anything else is left alone.
inline void FillPointTable(lua_State* state, int index, const Math::Vector2D& value) {
    if (!lua_istable(state, index)) return;
    luaL_checkstack(state, 2, "no room to fill a point");
    lua_pushnumber(state, value.x);
    lua_setfield(state, index, "X");
    lua_pushnumber(state, value.y);
    lua_setfield(state, index, "Y");
}

}  // namespace Physics2D::ScriptArguments
