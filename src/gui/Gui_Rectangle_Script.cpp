// Script glue of the GUI rectangles: the "NRectangle" methods, the rectangle
// copies handed to scripts, and the size tables.

#include <lua.hpp>

#include "gui/Gui_Rectangle.h"
#include "script/Lua_ScriptCall.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace GUI {

namespace {

// True unless the slot is absent or nil, so an explicit nil counts as no argument here, whereas
// the single-number setters below test lua_gettop and so raise an error on an explicit nil.
bool HasArgument(lua_State* state, int index) { return !lua_isnoneornil(state, index); }

// Returns 1, the number of results, so a getter can return this call directly.
int PushNumber(lua_State* state, float value) {
    luaL_checkstack(state, 1, "no room for the rectangle's result");
    lua_pushnumber(state, value);
    return 1;
}

// luaL_checknumber raises a Lua error for a non-number (it accepts numeric strings), and the
// double is narrowed to float.
float CheckNumber(lua_State* state, int index) { return static_cast<float>(luaL_checknumber(state, index)); }

// Binds each script name to its member; the all-null row ends the table.
const Script::MethodRow<NRectangle> s_methods[] = {
    {"LuaZeroize", &NRectangle::LuaZeroize}, {"SetPosition", &NRectangle::SetPosition},
    {"GetPosition", &NRectangle::GetPosition}, {"SetSize", &NRectangle::SetSize},
    {"GetSize", &NRectangle::GetSize},       {"SetLeft", &NRectangle::SetLeft},
    {"GetLeft", &NRectangle::GetLeft},       {"SetBottom", &NRectangle::SetBottom},
    {"GetBottom", &NRectangle::GetBottom},   {"SetWidth", &NRectangle::SetWidth},
    {"GetWidth", &NRectangle::GetWidth},     {"SetHeight", &NRectangle::SetHeight},
    {"GetHeight", &NRectangle::GetHeight},   {"GetRight", &NRectangle::GetRight},
    {"GetTop", &NRectangle::GetTop},         {"IsInside", &NRectangle::IsInside},
    {"IsValid", &NRectangle::IsValid},       {"Translate", &NRectangle::Translate},
    {"Intersect", &NRectangle::Intersect},   {nullptr, nullptr},
};
// The count includes the ending row, so adding a method means adding to both the rows and this
// number.
static_assert(std::size(s_methods) == 20, "the NRectangle table has 19 rows and its end");
// The "NRectangle" table is built from these rows during static initialisation.
Script::ScriptTable<NRectangle> s_table("NRectangle", s_methods);

}  // namespace

// Pushes this very object, unlike PushRectangle, which pushes a new copy.
int32_t NRectangle::PushToLua(lua_State* state) { return Script::PushObject<NRectangle>(state, this, "NRectangle"); }

// The copy is made field by field, so the value a script gets does not depend on the argument
// afterwards; Intersect relies on this to return a stack-local result.
int32_t PushRectangle(lua_State* state, const NRectangle& rectangle) {
    return Script::PushOwnedObject(state, new NRectangle(rectangle.x, rectangle.y, rectangle.width, rectangle.height),
                                   "NRectangle");
}

// Both outputs are zeroed first, so a non-table leaves a 0 by 0 size with no error, while a table
// without a numeric Width or Height raises a Lua error.
void LuaToSize(lua_State* state, int32_t index, float& width, float& height) {
    width = 0.0f;
    height = 0.0f;
    if (!lua_istable(state, index)) return;
    // A relative index would point elsewhere once lua_getfield pushes, so it is made absolute:
    // index -1 with 3 values on the stack becomes 3; positive and pseudo-indices stay as they are.
    const int absolute = index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(state) + index + 1;
    luaL_checkstack(state, 1, "no room to read a size");
    lua_getfield(state, absolute, "Width");
    if (!lua_isnumber(state, -1)) luaL_error(state, "size field 'Width' is not a number");
    width = static_cast<float>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    lua_getfield(state, absolute, "Height");
    if (!lua_isnumber(state, -1)) luaL_error(state, "size field 'Height' is not a number");
    height = static_cast<float>(lua_tonumber(state, -1));
    lua_pop(state, 1);
}

// Returns the stack top after the push, not a result count; GetSize returns its own 1.
int32_t PushSize(lua_State* state, float width, float height) {
    luaL_checkstack(state, 3, "no room for a size");
    static const char* const fields[] = {"Width", "Height"};
    const lua_Number values[] = {width, height};
    // The constructor gets the two field names paired with the two values.
    if (Script::Construct(state, "CreateSize", fields, values, 2)) return lua_gettop(state);
    // A missing or failing constructor still gives the caller a size.
    lua_createtable(state, 0, 3);
    // The fallback table carries the class name "Size" next to the Width and Height fields.
    lua_pushstring(state, "Size");
    lua_setfield(state, -2, "className");
    for (int i = 0; i < 2; ++i) {
        lua_pushnumber(state, values[i]);
        lua_setfield(state, -2, fields[i]);
    }
    return lua_gettop(state);
}

// ---------------------------------------------------------------------------
// "NRectangle"

int32_t NRectangle::LuaZeroize(lua_State*) {
    // All four fields become 0, and no result is pushed.
    x = y = width = height = 0.0f;
    return 0;
}

int32_t NRectangle::SetPosition(lua_State* state) {
    // A missing or nil argument leaves the position as it was.
    if (!HasArgument(state, 1)) return 0;
    LuaToPoint(state, 1, x, y);
    return 0;
}

int32_t NRectangle::GetPosition(lua_State* state) {
    // Three slots are reserved before PushPoint; the point is the one result.
    luaL_checkstack(state, 3, "no room for the rectangle's result");
    PushPoint(state, x, y);
    return 1;
}

int32_t NRectangle::SetSize(lua_State* state) {
    if (!HasArgument(state, 1)) return 0;
    // A non-table argument sets the size to 0 by 0 (see LuaToSize).
    LuaToSize(state, 1, width, height);
    return 0;
}

int32_t NRectangle::GetSize(lua_State* state) {
    PushSize(state, width, height);
    return 1;
}

int32_t NRectangle::SetLeft(lua_State* state) {
    if (lua_gettop(state) >= 1) x = CheckNumber(state, 1);
    return 0;
}
int32_t NRectangle::GetLeft(lua_State* state) { return PushNumber(state, x); }
int32_t NRectangle::SetBottom(lua_State* state) {
    if (lua_gettop(state) >= 1) y = CheckNumber(state, 1);
    return 0;
}
int32_t NRectangle::GetBottom(lua_State* state) { return PushNumber(state, y); }
int32_t NRectangle::SetWidth(lua_State* state) {
    if (lua_gettop(state) >= 1) width = CheckNumber(state, 1);
    return 0;
}
int32_t NRectangle::GetWidth(lua_State* state) { return PushNumber(state, width); }
int32_t NRectangle::SetHeight(lua_State* state) {
    if (lua_gettop(state) >= 1) height = CheckNumber(state, 1);
    return 0;
}
int32_t NRectangle::GetHeight(lua_State* state) { return PushNumber(state, height); }
// Right edge derived from the left edge and width: x 10 and width 5 give 15.
int32_t NRectangle::GetRight(lua_State* state) { return PushNumber(state, x + width); }
// y is the bottom, so the top is y plus height: y 4 and height 6 give 10.
int32_t NRectangle::GetTop(lua_State* state) { return PushNumber(state, y + height); }

int32_t NRectangle::IsInside(lua_State* state) {
    // Fewer than two arguments returns no result rather than raising an error.
    if (lua_gettop(state) < 2) return 0;
    const float px = CheckNumber(state, 1);
    const float py = CheckNumber(state, 2);
    luaL_checkstack(state, 1, "no room for the rectangle's result");
    lua_pushboolean(state, Contains(px, py));
    return 1;
}

int32_t NRectangle::IsValid(lua_State* state) {
    luaL_checkstack(state, 1, "no room for the rectangle's result");
    // Calls the C++ IsValid overload that takes no arguments.
    lua_pushboolean(state, IsValid());
    return 1;
}

int32_t NRectangle::Translate(lua_State* state) {
    // Fewer than two arguments leave the rectangle unmoved; only the origin moves and the size is
    // kept, so (1, 2) moved by (3, -1) becomes (4, 1).
    if (lua_gettop(state) < 2) return 0;
    const float dx = CheckNumber(state, 1);
    const float dy = CheckNumber(state, 2);
    x += dx;
    y += dy;
    return 0;
}

int32_t NRectangle::Intersect(lua_State* state) {
    if (lua_gettop(state) < 2) return 0;
    // Both rectangles come from arguments 1 and 2; the rectangle the method is called on plays no
    // part in the result.
    const NRectangle* a = Script::ToObject<NRectangle>(state, 1);
    const NRectangle* b = Script::ToObject<NRectangle>(state, 2);
    // Anything but two rectangles counts as missing arguments.
    if (!a || !b) return 0;
    NRectangle result;
    Intersect(result, *a, *b);
    return PushRectangle(state, result);
}

}  // namespace GUI
