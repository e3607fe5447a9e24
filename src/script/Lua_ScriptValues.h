#pragma once
// Engine values in scripts: points, vectors and colours travel as tables built
// by the script globals "CreatePoint", "CreateVector" and "CreateColor"
// (fields "X", "Y" and "R", "G", "B", "A"; their field "className" tells which
// they are), numbers become 32-bit integers by truncation, and values cross
// between two script stacks with CopyLuaValues. The math types convert through
// the plain-number forms here.

#include <lua.hpp>

#include <cstdint>

// Calls the global constructor ("CreatePoint", "CreateVector", "CreateColor")
// with no arguments in protected mode, sets the fields on the returned table,
// leaves it on the stack and returns its absolute index. A constructor that
// the script's globals do not give, that fails, that returns no table or
// whose table refuses a field gives a plain table with the right "className".
int32_t PushPoint(lua_State* state, float x, float y);
int32_t PushVector(lua_State* state, float x, float y);
int32_t PushColor(lua_State* state, float r, float g, float b, float a);
// A 3x3 matrix through "CreateMatrix": the nine elements in row-major order
// become the fields "Ma00" to "Ma22".
int32_t PushMatrix3(lua_State* state, const float (&elements)[9]);

// A point from the table at index: its "X" and "Y" (a script error when one is
// missing or not a number); (0, 0) when the value is not a table. The stack is
// left as it was.
void LuaToPoint(lua_State* state, int32_t index, float& x, float& y);

// A colour from the table at index: "R", "G", "B", "A" (a field that is not a
// number reads as 0); opaque black (0, 0, 0, 1) when the value is not a table.
// The stack is left as it was.
void LuaToColor(lua_State* state, int32_t index, float& r, float& g, float& b, float& a);

// Copies values from one script stack onto another and returns how many were
// pushed. With skip != 0 the values from index skip + 2 to the top (none when
// `from` holds at most one); with skip = 0 and last > 0 the last `last` values,
// or indices 1 to `last` when `from` holds no more than that; otherwise none.
// Nil, booleans, numbers, light userdata and strings (up to a first zero byte)
// are copied; point, vector and colour tables are rebuilt with the target's
// constructors (a field that is not a number raises a script error on `from`,
// so call it where `from` runs protected); engine objects are pushed again;
// anything else is passed over and not counted.
int32_t CopyLuaValues(lua_State* from, lua_State* to, int32_t skip, int32_t last);
// The same, run protected on `from` (the running script whose values cross):
// an error raised while its values are read leaves `to` as it was and gives
// -1, with the error value on the top of `from`.
int32_t CopyLuaValuesProtected(lua_State* from, lua_State* to, int32_t skip, int32_t last);

// Property accessors for members of the matching type: getters push the member
// and return 1; setters read the assigned value at stack index 3 and return 0.
int32_t GetFloatMember(lua_State* state, void* member);
int32_t SetFloatMember(lua_State* state, void* member);  // a script error for a non-number
int32_t GetBoolMember(lua_State* state, void* member);
int32_t SetBoolMember(lua_State* state, void* member);  // nil and false are false
int32_t GetIntMember(lua_State* state, void* member);
int32_t SetIntMember(lua_State* state, void* member);  // a script error for a non-number

namespace Script {

// A script number as a 32-bit integer, truncated toward zero as the script
// library does on this platform; NaN and values out of range give INT32_MIN.
int32_t ToInt32(lua_Number value);

// The integer argument at index, truncated as ToInt32 does; false when there
// is no argument (none or nil).
bool ReadInt32Argument(lua_State* state, int index, int32_t& value);

// A yes-or-no query of one integer argument (a key code, a button number):
// pushes the answer, or nothing when the argument is missing.
template <class Query>
int PushInt32Query(lua_State* state, Query query) {
    int32_t value = 0;
    if (!ReadInt32Argument(state, 1, value)) return 0;
    lua_pushboolean(state, query(value));
    return 1;
}

}  // namespace Script
