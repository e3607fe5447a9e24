// Script glue of the viewport: the "Viewport" methods. Integers are read
// with the script library's number check and truncated; a binding given
// fewer arguments than it needs does nothing.

#include <lua.hpp>

#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "framework/Brimwork_Viewport.h"
#include "math/Math_ScriptValues.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// Each row binds a script method name to the member function of the same name; the closing null
// row marks the end of the table.
const Script::MethodRow<Viewport> s_methods[] = {
    {"GetWidth", &Viewport::GetWidth},
    {"GetHeight", &Viewport::GetHeight},
    {"Set", &Viewport::Set},
    {"Get", &Viewport::Get},
    {"SetWidth", &Viewport::SetWidth},
    {"SetHeight", &Viewport::SetHeight},
    {"SetPosition", &Viewport::SetPosition},
    {"SetPositionX", &Viewport::SetPositionX},
    {"SetPositionY", &Viewport::SetPositionY},
    {"GetPosition", &Viewport::GetPosition},
    {"GetPositionX", &Viewport::GetPositionX},
    {"GetPositionY", &Viewport::GetPositionY},
    {"SetClearColor", &Viewport::SetClearColor},
    {"GetClearColor", &Viewport::GetClearColor},
    {"SetCamera", &Viewport::SetCamera},
    {"GetCamera", &Viewport::GetCamera},
    {"SetName", &Viewport::SetName},
    {"GetName", &Viewport::GetName},
    {"SetBackground", &Viewport::SetBackground},
    {"GetBackground", &Viewport::GetBackground},
    {nullptr, nullptr},
};
// Adding or removing a binding means changing this count as well, or the build stops here.
static_assert(std::size(s_methods) == 21, "the Viewport table has 20 rows and its end");
// Registers the table under the script name Viewport, the same name PushToLua passes when pushing
// an object.
Script::ScriptTable<Viewport> s_table("Viewport", s_methods);

// The integer argument at index (a script error for a non-number).
int32_t CheckInteger(lua_State* state, int index) { return Script::ToInt32(luaL_checknumber(state, index)); }

// A coordinate: the number made a float first, then truncated.
int32_t Coordinate(float value) { return Script::ToInt32(static_cast<lua_Number>(value)); }

// Coordinates pass through a float before truncation, so large values lose precision: 16777217
// arrives as 16777216. Sizes use CheckInteger and avoid this.
int32_t CheckCoordinate(lua_State* state, int index) {
    return Coordinate(static_cast<float>(luaL_checknumber(state, index)));
}

// Ensures there is room for one value, pushes it and returns the result count of 1.
int PushInteger(lua_State* state, int32_t value) {
    luaL_checkstack(state, 1, "no room for the result");
    lua_pushinteger(state, value);
    return 1;
}

}  // namespace

int32_t Viewport::PushToLua(lua_State* state) { return Script::PushObject<Viewport>(state, this, "Viewport"); }

int32_t Viewport::GetWidth(lua_State* state) { return PushInteger(state, GetWidth()); }

int32_t Viewport::GetHeight(lua_State* state) { return PushInteger(state, GetHeight()); }

int32_t Viewport::Set(lua_State* state) {
    if (!HasArguments(state, 4)) return 0;
    // Width and height then go through the clamping setters, so Set(0, 0, -10, 5) gives a 0 x 5
    // rectangle.
    Set(CheckInteger(state, 1), CheckInteger(state, 2), CheckInteger(state, 3), CheckInteger(state, 4));
    return 0;
}

int32_t Viewport::Get(lua_State* state) {
    // Returns x, y, width and height as four separate results, in that order.
    luaL_checkstack(state, 4, "no room for the results");
    lua_pushinteger(state, GetX());
    lua_pushinteger(state, GetY());
    lua_pushinteger(state, GetWidth());
    lua_pushinteger(state, GetHeight());
    return 4;
}

int32_t Viewport::SetWidth(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    SetWidth(CheckInteger(state, 1));
    return 0;
}

int32_t Viewport::SetHeight(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    SetHeight(CheckInteger(state, 1));
    return 0;
}

int32_t Viewport::SetPosition(lua_State* state) {
    // Accepts two call forms: a single table read as a point, or separate x and y numbers.
    const int count = lua_gettop(state);
    if (count < 1) return 0;
    if (count == 1) {
        // A lone argument that is not a table is ignored rather than raising an error.
        if (!lua_istable(state, 1)) return 0;
        const Math::Vector2D point = LuaToPoint(state, 1);
        SetPosition(Coordinate(point.x), Coordinate(point.y));
        return 0;
    }
    // With two or more arguments only the first two are used, and a non-number among them raises a
    // script error.
    SetPosition(CheckCoordinate(state, 1), CheckCoordinate(state, 2));
    return 0;
}

int32_t Viewport::SetPositionX(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // Keeps the current y; SetPositionY below does the same for x.
    SetPosition(CheckCoordinate(state, 1), GetY());
    return 0;
}

int32_t Viewport::SetPositionY(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    SetPosition(GetX(), CheckCoordinate(state, 1));
    return 0;
}

int32_t Viewport::GetPosition(lua_State* state) {
    // Reserves four stack slots for PushPoint, yet only the single point value is returned.
    luaL_checkstack(state, 4, "no room for a point");
    PushPoint(state, GetPosition());
    return 1;
}

// Uses PushNumber here, while the width and height getters use PushInteger.
int32_t Viewport::GetPositionX(lua_State* state) { return PushNumber(state, GetX()); }

int32_t Viewport::GetPositionY(lua_State* state) { return PushNumber(state, GetY()); }

int32_t Viewport::SetClearColor(lua_State* state) {
    Math::Color color;
    if (!ReadColorArgument(state, color)) return 0;
    SetClearColor(color);
    return 0;
}

int32_t Viewport::GetClearColor(lua_State* state) { return PushColorResult(state, GetClearColor()); }

int32_t Viewport::SetCamera(lua_State* state) {
    // Anything but a camera counts as a missing argument.
    if (Camera* camera = Script::ToObject<Camera>(state, 1)) SetCamera(camera);
    return 0;
}

int32_t Viewport::GetCamera(lua_State* state) {
    // Returns no values when there is no camera, so a script assigning the result gets nil.
    if (!m_camera) return 0;
    luaL_checkstack(state, 1, "no room for the result");
    // The result count comes from the camera's own PushToLua.
    return m_camera->PushToLua(state);
}

int32_t Viewport::SetName(lua_State* state) {
    Core::String name;
    // If the string cannot be read, the current name is kept.
    if (!ReadString(state, 1, name)) return 0;
    SetName(name);
    return 0;
}

int32_t Viewport::GetName(lua_State* state) { return PushString(state, m_name); }

int32_t Viewport::SetBackground(lua_State* state) {
    Core::String path;
    if (!ReadString(state, 1, path)) return 0;
    // The path reaches SetBackground unchanged, so scripts give a full path, whereas Load builds
    // one under the backgrounds folder.
    SetBackground(path);
    return 0;
}

// Reports whatever was last stored: a full path, or the bare file name after a Load whose picture
// name came out empty.
int32_t Viewport::GetBackground(lua_State* state) { return PushString(state, m_background); }

}  // namespace Brimwork
