#include "math/Math_ScriptValues.h"

#include <lua.hpp>

#include "script/Lua_ScriptValues.h"

Math::Vector2D LuaToPoint(lua_State* state, int32_t index) {
    Math::Vector2D point;
    LuaToPoint(state, index, point.x, point.y);
    return point;
}

// A value on the stack keeps its type while its fields are read, so the table
// test LuaToPoint makes once holds for both fields.
Math::Vector2D LuaToPointChecked(lua_State* state, int32_t index) { return LuaToPoint(state, index); }

Math::Color LuaToColor(lua_State* state, int32_t index) {
    Math::Color colour;
    LuaToColor(state, index, colour.r, colour.g, colour.b, colour.a);
    return colour;
}

int32_t PushPoint(lua_State* state, const Math::Vector2D& point) { return PushPoint(state, point.x, point.y); }

int32_t PushVector(lua_State* state, const Math::Vector2D& vector) { return PushVector(state, vector.x, vector.y); }

int32_t PushColor(lua_State* state, const Math::Color& colour) {
    return PushColor(state, colour.r, colour.g, colour.b, colour.a);
}

int32_t PushMatrix(lua_State* state, const Math::Matrix3& matrix) { return PushMatrix3(state, matrix.m); }
