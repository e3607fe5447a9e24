/*
 * Builds engine values (points, vectors, colours, matrices) as script tables, reads them back, and
 * copies values between two script stacks. PushTable is the one builder behind the Push functions:
 * it tries the script's constructor through Script::Construct and otherwise makes a plain table
 * tagged with "className". CopyLuaValues picks an index range of the source stack and hands each
 * slot to CopyValue. CopyValue uses ShapeOf to recognise point, vector and colour tables, rebuilds
 * them on the target through PushTable, and moves userdata as is only between states that share a
 * registry. CopyLuaValuesProtected runs the same copy inside Script::Call, so an error that
 * ReadField raises on the source is caught there.
 */
#include "script/Lua_ScriptValues.h"

#include <climits>
#include <cstring>

#include "script/Lua_ScriptCall.h"
#include "script/Lua_ScriptTable.h"

namespace {

// Reserves three slots before either path is taken. On the fallback path the new table is given
// one record slot more than count, for "className". The result is the table's absolute index, for
// example 5 when four values were already on the stack.
int32_t PushTable(lua_State* state, const char* constructor, const char* className, const char* const* fields,
                  const lua_Number* values, int count) {
    luaL_checkstack(state, 3, "no room to push a value");
    // A true result from Script::Construct is taken to mean its table is on the top, so that index
    // is returned. Otherwise the plain table below is built.
    if (Script::Construct(state, constructor, fields, values, count)) return lua_gettop(state);
    lua_createtable(state, 0, count + 1);
    lua_pushstring(state, className);
    lua_setfield(state, -2, "className");
    // The index is taken before the loop so that each lua_setfield still finds the table while a
    // number sits above it.
    const int index = lua_gettop(state);
    for (int i = 0; i < count; ++i) {
        lua_pushnumber(state, values[i]);
        lua_setfield(state, index, fields[i]);
    }
    return index;
}

// Field names follow the order of the value arrays passed with them: values[i] goes to fields[i].
// Points and vectors share kPointFields.
const char* const kPointFields[] = {"X", "Y"};
const char* const kColorFields[] = {"R", "G", "B", "A"};
// Row-major order: element r*3+c becomes "Ma" followed by the digits r and c, so element 5 becomes
// "Ma12".
const char* const kMatrixFields[] = {"Ma00", "Ma01", "Ma02", "Ma10", "Ma11", "Ma12", "Ma20", "Ma21", "Ma22"};

// Makes an index absolute so it stays valid after values are pushed. Positive indices and
// pseudo-indices (the registry and below) pass through unchanged. With 7 values on the stack, -1
// gives 7 and -3 gives 5.
int Absolute(lua_State* state, int index) {
    return (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(state) + index + 1;
}

// Reads the numeric field; a missing or non-numeric field raises an error on
// the state when required, else reads as 0. The stack is left as it was.
lua_Number ReadField(lua_State* state, int table, const char* field, bool required) {
    lua_getfield(state, table, field);
    // lua_isnumber also accepts strings that convert to numbers, so a field such as "3" reads as 3
    // and does not count as missing.
    if (!lua_isnumber(state, -1)) {
        lua_pop(state, 1);
        if (required) luaL_error(state, "field '%s' is not a number", field);
        return 0;
    }
    const lua_Number value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return value;
}

enum class Shape { None, Point, Vector, Color };

// Only an exact, case-sensitive "className" string picks a shape. A missing name, a name that is
// not a string, or any other name (such as "Matrix3") gives None. One slot is used and popped
// again.
Shape ShapeOf(lua_State* state, int index) {
    lua_getfield(state, index, "className");
    Shape shape = Shape::None;
    if (lua_type(state, -1) == LUA_TSTRING) {
        const char* name = lua_tostring(state, -1);
        if (std::strcmp(name, "Point2D") == 0)
            shape = Shape::Point;
        else if (std::strcmp(name, "Vector2D") == 0)
            shape = Shape::Vector;
        else if (std::strcmp(name, "Color") == 0)
            shape = Shape::Color;
    }
    lua_pop(state, 1);
    return shape;
}

// One universe of states (the main state and its threads) shares one registry.
bool SameUniverse(lua_State* a, lua_State* b) {
    return lua_topointer(a, LUA_REGISTRYINDEX) == lua_topointer(b, LUA_REGISTRYINDEX);
}

// Pushes onto `to` a copy of the value at index of `from`; false when the
// value is of a kind that is not copied.
bool CopyValue(lua_State* from, lua_State* to, int index) {
    // Each scalar case and each table case that returns true pushes exactly one value on `to`, so
    // the caller's count matches the pushes.
    switch (lua_type(from, index)) {
        case LUA_TNIL: lua_pushnil(to); return true;
        case LUA_TBOOLEAN: lua_pushboolean(to, lua_toboolean(from, index)); return true;
        case LUA_TNUMBER: lua_pushnumber(to, lua_tonumber(from, index)); return true;
        case LUA_TLIGHTUSERDATA: lua_pushlightuserdata(to, lua_touserdata(from, index)); return true;
        case LUA_TSTRING: lua_pushstring(to, lua_tostring(from, index)); return true;
        case LUA_TTABLE: {
            // Two slots are checked on `from` because ShapeOf and each ReadField push one value at
            // a time and pop it again.
            if (!lua_checkstack(from, 2)) return false;
            const Shape shape = ShapeOf(from, index);
            if (shape == Shape::Point || shape == Shape::Vector) {
                // Both fields are read before anything is pushed on `to`, so a missing field
                // raises its error while `to` is still unchanged by this value.
                const lua_Number xy[] = {ReadField(from, index, "X", true), ReadField(from, index, "Y", true)};
                if (shape == Shape::Point)
                    PushTable(to, "CreatePoint", "Point2D", kPointFields, xy, 2);
                else
                    PushTable(to, "CreateVector", "Vector2D", kPointFields, xy, 2);
                return true;
            }
            if (shape == Shape::Color) {
                lua_Number rgba[4];
                for (int i = 0; i < 4; ++i) rgba[i] = ReadField(from, index, kColorFields[i], true);
                PushTable(to, "CreateColor", "Color", kColorFields, rgba, 4);
                return true;
            }
            // Any other table, matrices included, is passed over and not counted.
            return false;
        }
        case LUA_TUSERDATA: {
            Script::ObjectUserdata* userdata = Script::ToObjectUserdata(from, index);
            // A userdata that ToObjectUserdata does not recognise, or one whose object is gone, is
            // passed over.
            if (!userdata || !userdata->object) return false;
            if (SameUniverse(from, to)) {
                // The very same userdata: its object, class and ownership stay one.
                lua_pushvalue(from, index);
                // lua_xmove may only move values between states of one universe, and the
                // SameUniverse check above makes sure of that.
                lua_xmove(from, to, 1);
                return true;
            }
            // Across universes, only a userdata whose recorded type is exactly Core::Object is
            // recreated, by letting the object push itself onto `to`.
            if (*userdata->type == typeid(Core::Object)) {
                static_cast<Core::Object*>(userdata->object)->PushToLua(to);
                return true;
            }
            return false;  // an owned value of another universe has no owner there
        }
        default: return false;  // functions, threads
    }
}

}  // namespace

int32_t PushPoint(lua_State* state, float x, float y) {
    const lua_Number values[] = {x, y};
    return PushTable(state, "CreatePoint", "Point2D", kPointFields, values, 2);
}

int32_t PushVector(lua_State* state, float x, float y) {
    const lua_Number values[] = {x, y};
    return PushTable(state, "CreateVector", "Vector2D", kPointFields, values, 2);
}

int32_t PushColor(lua_State* state, float r, float g, float b, float a) {
    const lua_Number values[] = {r, g, b, a};
    return PushTable(state, "CreateColor", "Color", kColorFields, values, 4);
}

int32_t PushMatrix3(lua_State* state, const float (&elements)[9]) {
    lua_Number values[9];
    for (int i = 0; i < 9; ++i) values[i] = elements[i];
    return PushTable(state, "CreateMatrix", "Matrix3", kMatrixFields, values, 9);
}

void LuaToPoint(lua_State* state, int32_t index, float& x, float& y) {
    x = y = 0;
    index = Absolute(state, index);
    if (!lua_istable(state, index)) return;
    luaL_checkstack(state, 1, "no room to read a point");
    x = static_cast<float>(ReadField(state, index, "X", true));
    y = static_cast<float>(ReadField(state, index, "Y", true));
}

void LuaToColor(lua_State* state, int32_t index, float& r, float& g, float& b, float& a) {
    r = g = b = 0;
    a = 1;
    index = Absolute(state, index);
    if (!lua_istable(state, index)) return;
    luaL_checkstack(state, 1, "no room to read a colour");
    r = static_cast<float>(ReadField(state, index, "R", false));
    g = static_cast<float>(ReadField(state, index, "G", false));
    b = static_cast<float>(ReadField(state, index, "B", false));
    a = static_cast<float>(ReadField(state, index, "A", false));
}

int32_t CopyLuaValues(lua_State* from, lua_State* to, int32_t skip, int32_t last) {
    const int top = lua_gettop(from);
    // Room for the whole source stack plus one is reserved on `to` up front, so no push can fail
    // midway. When the room cannot be had, nothing is copied.
    if (!lua_checkstack(to, top + 1)) return 0;
    int first = 1, end = 0;  // the range [first, end]
    if (skip != 0) {
        if (top <= 1) return 0;
        // Examples: with 6 values and skip 1, values 3 to 6 are copied. With skip 0 and last 2,
        // values 5 and 6 are copied. With only 3 values and last 5, values 1 to 3 are copied.
        first = skip + 2;
        end = top;
    } else if (last > 0) {
        if (top > last) {
            first = top - last + 1;
            end = top;
        } else {
            first = 1;
            end = top;  // indices above the top hold nothing
        }
    } else {
        return 0;
    }
    int32_t copied = 0;
    // A negative skip can make first fall below 1, so the loop is clamped to start at index 1.
    for (int i = first < 1 ? 1 : first; i <= end; ++i)
        if (CopyValue(from, to, i)) ++copied;
    return copied;
}

namespace {

// Carries the arguments into the protected call and the count back out. It lives on the caller's C
// stack and reaches CopyRequested as light userdata.
struct CopyRequest {
    lua_State* to;
    int32_t skip;
    int32_t last;
    int32_t copied;
};

// Arguments: the request, then the values of the caller's frame, which the
// copy then sees at the indices it had there.
int CopyRequested(lua_State* from) {
    auto* request = static_cast<CopyRequest*>(lua_touserdata(from, 1));
    // The request must leave slot 1 before the copy, or it would be taken for the first value and
    // shift skip and last by one.
    lua_remove(from, 1);
    request->copied = CopyLuaValues(from, request->to, request->skip, request->last);
    return 0;
}

}  // namespace

int32_t CopyLuaValuesProtected(lua_State* from, lua_State* to, int32_t skip, int32_t last) {
    const int top = lua_gettop(from);
    const int base = lua_gettop(to);
    // The function, the request and a copy of each value are pushed: top + 2 values, and three
    // slots are checked for margin. With 4 values, 6 are pushed and 5 are passed as arguments.
    if (!lua_checkstack(from, top + 3)) return 0;
    CopyRequest request{to, skip, last, 0};
    lua_pushcfunction(from, &CopyRequested);
    lua_pushlightuserdata(from, &request);
    for (int i = 1; i <= top; ++i) lua_pushvalue(from, i);
    if (Script::Call(from, top + 1, 0) != 0) {
        // A nonzero result from Script::Call is taken as failure. `to` is cut back to its earlier
        // height, which drops whatever the copy had pushed before the error.
        lua_settop(to, base);
        return -1;
    }
    return request.copied;
}

int32_t GetFloatMember(lua_State* state, void* member) {
    lua_pushnumber(state, *static_cast<float*>(member));
    return 1;
}

int32_t SetFloatMember(lua_State* state, void* member) {
    *static_cast<float*>(member) = static_cast<float>(luaL_checknumber(state, 3));
    return 0;
}

int32_t GetBoolMember(lua_State* state, void* member) {
    lua_pushboolean(state, *static_cast<bool*>(member));
    return 1;
}

int32_t SetBoolMember(lua_State* state, void* member) {
    *static_cast<bool*>(member) = lua_toboolean(state, 3) != 0;
    return 0;
}

int32_t GetIntMember(lua_State* state, void* member) {
    lua_pushnumber(state, *static_cast<int32_t*>(member));
    return 1;
}

int32_t SetIntMember(lua_State* state, void* member) {
    *static_cast<int32_t*>(member) = Script::ToInt32(luaL_checknumber(state, 3));
    return 0;
}

namespace Script {

int32_t ToInt32(lua_Number value) {
    // NaN fails the test because every comparison with NaN is false. The bounds sit one beyond the
    // int32 range: -2147483648.5 passes and truncates to INT32_MIN, 2147483647.9 gives 2147483647,
    // and 2147483648.0 gives INT32_MIN.
    if (!(value > static_cast<lua_Number>(INT32_MIN) - 1 && value < static_cast<lua_Number>(INT32_MAX) + 1))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool ReadInt32Argument(lua_State* state, int index, int32_t& value) {
    if (lua_isnoneornil(state, index)) return false;
    // lua_tonumber gives 0 for a value that does not convert, so a non-numeric string argument
    // reads as 0 and the call still returns true.
    value = ToInt32(lua_tonumber(state, index));
    return true;
}

}  // namespace Script
