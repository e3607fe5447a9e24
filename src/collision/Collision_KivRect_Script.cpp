// Script glue of the rectangle: a "KivRect" object whose four sides scripts
// read and write as properties, and the plain table form of result records.

#include <lua.hpp>

#include "collision/Collision_KivRect.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace Collision2D {

int32_t KivRect::PushToLua(lua_State* state) { return Script::PushObject(state, this, "KivRect"); }

int32_t KivRect::PushCopyToLua(lua_State* state, const KivRect& rectangle) {
    // The copy is made on the heap and handed to PushOwnedObject, so script writes to it leave the
    // source rectangle unchanged.
    return Script::PushOwnedObject(state, new KivRect(rectangle), "KivRect");
}

int32_t PushRectangleTable(lua_State* state, const KivRect& rectangle) {
    // Two slots: the table plus one number at a time, which lua_setfield pops before the next is
    // pushed.
    luaL_checkstack(state, 2, "no room for a rectangle table");
    lua_createtable(state, 0, 4);
    // An absolute index, so it keeps naming the table while values are pushed above it.
    const int32_t table = lua_gettop(state);
    const struct {
        const char* key;
        float value;
    } sides[] = {{"top", rectangle.top}, {"left", rectangle.left}, {"right", rectangle.right}, {"bottom", rectangle.bottom}};
    for (const auto& side : sides) {
        lua_pushnumber(state, side.value);
        lua_setfield(state, table, side.key);
    }
    return table;
}

namespace {

using Script::MemberOf;

// Each row names a script property and binds it to one float side through MemberOf; the all-null
// row ends the list.
const Script::PropertyRow<KivRect> kRectangleProperties[] = {
    {"top", &SetFloatMember, &GetFloatMember, &MemberOf<KivRect, &KivRect::top>},
    {"left", &SetFloatMember, &GetFloatMember, &MemberOf<KivRect, &KivRect::left>},
    {"right", &SetFloatMember, &GetFloatMember, &MemberOf<KivRect, &KivRect::right>},
    {"bottom", &SetFloatMember, &GetFloatMember, &MemberOf<KivRect, &KivRect::bottom>},
    {nullptr, nullptr, nullptr, nullptr},
};
// No methods: the single null row only terminates the list.
const Script::MethodRow<KivRect> kRectangleMethods[] = {{nullptr, nullptr}};
// Built from the two row tables under the name "KivRect", the same name the push functions pass.
Script::ScriptTable<KivRect> s_rectangleTable("KivRect", kRectangleMethods, kRectangleProperties);

}  // namespace

}  // namespace Collision2D
