// Script glue of the text object: the "Text" methods, the game object's rows
// first, then the text's own.

#include <lua.hpp>

#include <vector>

#include "framework/Brimwork_GameObjectRows.h"
#include "framework/Brimwork_ScriptClone.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "framework/Brimwork_Text.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// The text's own script methods, ended by a null row.
const Script::MethodRow<Text> s_methods[] = {
    {"SetText", &Text::SetText},
    {"GetText", &Text::GetText},
    {"SetHUDObject", &Text::SetHUDObject},
    {"IsHUDObject", &Text::IsHUDObject},
    {"Clone", &Text::Clone},
    {nullptr, nullptr},
};
// Static objects in one file are set up in order, so s_rows is filled before s_table below is
// built from a pointer to its data; s_rows must therefore stay unchanged afterwards.
const std::vector<Script::MethodRow<Text>> s_rows = ComposeKindRows(TEXT_TABLE_LAYOUT, s_methods);
Script::ScriptTable<Text> s_table("Text", s_rows.data());

}  // namespace

int32_t Text::PushToLua(lua_State* state) { return Script::PushObject<Text>(state, this, "Text"); }

// With no argument nothing changes; luaL_checklstring raises a Lua error when argument 1 is
// neither a string nor a number.
int32_t Text::SetText(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    size_t length = 0;
    const char* bytes = luaL_checklstring(state, 1, &length);
    SetText(Core::String(std::string_view(bytes, length)));
    return 0;
}

int32_t Text::GetText(lua_State* state) { return PushString(state, GetString()); }

int32_t Text::SetHUDObject(lua_State* state) {
    // lua_toboolean makes only nil and false false, so a script's 0 turns the flag on.
    if (HasArguments(state, 1)) SetHUDObject(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t Text::IsHUDObject(lua_State* state) { return PushBoolean(state, IsHUDObject()); }

int32_t Text::Clone(lua_State* state) { return PushScriptClone(state, *this); }

}  // namespace Brimwork
