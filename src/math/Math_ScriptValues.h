#pragma once
// The math types in scripts: points and vectors are tables with "X" and "Y",
// colours tables with "R", "G", "B" and "A", built by the script globals
// "CreatePoint", "CreateVector" and "CreateColor". These are the readers and
// writers every binding uses for Math::Vector2D and Math::Color arguments and
// results; the plain-number forms they rest on are in script/Lua_ScriptValues.h.

#include <cstdint>

#include "math/Math_Color.h"
#include "math/Math_Matrix3.h"
#include "math/Math_Vector2D.h"

struct lua_State;

// The point in the table at index: its "X" and "Y" (a script error when one is
// missing or not a number); (0, 0) when the value is not a table or there is
// none. The stack is left as it was.
Math::Vector2D LuaToPoint(lua_State* state, int32_t index);
// The same result as LuaToPoint, under the name the bindings that want the
// table tested use.
Math::Vector2D LuaToPointChecked(lua_State* state, int32_t index);
// The colour in the table at index: "R", "G", "B", "A" (a field that is not a
// number reads as 0); opaque black (0, 0, 0, 1) when the value is not a table
// or there is none. The stack is left as it was.
Math::Color LuaToColor(lua_State* state, int32_t index);

// Push a new table made by the matching global constructor and return its
// absolute stack index.
int32_t PushPoint(lua_State* state, const Math::Vector2D& point);
int32_t PushVector(lua_State* state, const Math::Vector2D& vector);
int32_t PushColor(lua_State* state, const Math::Color& colour);
// A table from "CreateMatrix" with the fields "Ma00" to "Ma22", row-major.
int32_t PushMatrix(lua_State* state, const Math::Matrix3& matrix);
