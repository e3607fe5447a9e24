// Script glue of the GUI root: the "HUD" methods.

#include <lua.hpp>

#include "gui/Gui_Control.h"
#include "gui/Gui_HUD.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace GUI {

namespace {

// Each row maps a script name to a member binding; the null row marks the end of the table.
const Script::MethodRow<HUD> s_methods[] = {
    {"ShowCursor", &HUD::ShowCursor}, {"IsCursorVisible", &HUD::IsCursorVisible}, {"AddForm", &HUD::AddForm},
    {"GetForm", &HUD::GetForm},       {"IsLoading", &HUD::IsLoading},             {nullptr, nullptr},
};
// A new binding needs a row before the null end and a higher count here, or the build stops.
static_assert(std::size(s_methods) == 6, "the HUD table has 5 rows and its end");
Script::ScriptTable<HUD> s_table("HUD", s_methods);

}  // namespace

// Pushes this root itself, not a copy, under the "HUD" methods.
int32_t HUD::PushToLua(lua_State* state) { return Script::PushObject<HUD>(state, this, "HUD"); }

int32_t HUD::ShowCursor(lua_State* state) {
    // With no argument the flag stays as it is; nil and false hide the cursor, and any other value
    // shows it.
    if (lua_gettop(state) >= 1) SetCursorVisible(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t HUD::IsCursorVisible(lua_State* state) {
    // Raises a script error if the stack cannot take the one result.
    luaL_checkstack(state, 1, "no room for the result");
    lua_pushboolean(state, m_cursorVisible);
    return 1;
}

int32_t HUD::AddForm(lua_State* state) {
    // A missing argument, or one that is not a control, is ignored.
    if (Control* form = Script::ToObject<Control>(state, 1)) AddForm(form);
    return 0;
}

int32_t HUD::GetForm(lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    Control* form = nullptr;
    // A number, or a string that reads as one, is an index: "1" is the second form.
    if (lua_isnumber(state, 1)) {
        const int32_t index = Script::ToInt32(lua_tonumber(state, 1));
        if (index >= 0 && static_cast<size_t>(index) < m_forms.size()) form = m_forms[static_cast<size_t>(index)].Get();
    } else if (lua_isstring(state, 1)) {
        size_t length = 0;
        const char* name = lua_tolstring(state, 1, &length);
        form = FindForm(Core::String(std::string_view(name, length)));
    }
    // An index out of range or an unknown name pushes nothing, so the script sees nil.
    return form ? form->PushToLua(state) : 0;
}

int32_t HUD::IsLoading(lua_State* state) {
    luaL_checkstack(state, 1, "no room for the result");
    lua_pushboolean(state, m_loading);
    return 1;
}

}  // namespace GUI
