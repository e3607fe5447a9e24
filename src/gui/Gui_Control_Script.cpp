// Script glue of controls: the "Control" methods. Every binding finds its
// first argument at stack index 1; a setter reads only when an argument is
// there and returns nothing.

#include "gui/Gui_Control.h"
#include "gui/Gui_ScriptArguments.h"
#include "gui/Gui_ScriptRows.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"

namespace GUI {

namespace {

using namespace ScriptArguments;

// Binds Control's script methods to names and registers them under the type name "Control". Each
// row pairs a name with a member that takes the lua_State and returns how many values it pushed,
// and the table ends with a null row. Getters push one value taken from the control's fields or
// effective state. Most setters forward index 1 to the C++ setter of the same name, while a few
// write the field directly. Lookups for a child, parent or user data push nothing when there is
// nothing to return.
constexpr Script::MethodRow<Control> s_methods[] = {
    {"SetPosition", &Control::SetPosition},
    {"SetPositionX", &Control::SetPositionX},
    {"SetPositionY", &Control::SetPositionY},
    {"GetPosition", &Control::GetPosition},
    {"GetPositionX", &Control::GetPositionX},
    {"GetPositionY", &Control::GetPositionY},
    {"SetWidth", &Control::SetWidth},
    {"GetWidth", &Control::GetWidth},
    {"SetHeight", &Control::SetHeight},
    {"GetHeight", &Control::GetHeight},
    {"SetControlSize", &Control::SetControlSize},
    {"GetControlSize", &Control::GetControlSize},
    {"SetSkin", &Control::SetSkin},
    {"GetSkin", &Control::GetSkin},
    {"SetText", &Control::SetText},
    {"GetText", &Control::GetText},
    {"SetVisible", &Control::SetVisible},
    {"GetVisible", &Control::GetVisible},
    {"SetFont", &Control::SetFont},
    {"GetFont", &Control::GetFont},
    {"SetModulationColor", &Control::SetModulationColor},
    {"GetModulationColor", &Control::GetModulationColor},
    {"SetTextModulationColor", &Control::SetTextModulationColor},
    {"GetTextModulationColor", &Control::GetTextModulationColor},
    {"SetOpacity", &Control::SetOpacity},
    {"GetOpacity", &Control::GetOpacity},
    {"SetEnabled", &Control::SetEnabled},
    {"GetEnabled", &Control::GetEnabled},
    {"SetName", &Control::SetName},
    {"GetName", &Control::GetName},
    {"SetTabStop", &Control::SetTabStop},
    {"GetTabStop", &Control::GetTabStop},
    {"SetTabIndex", &Control::SetTabIndex},
    {"GetTabIndex", &Control::GetTabIndex},
    {"Destroy", &Control::Destroy},
    {"GetRectangle", &Control::GetRectangle},
    {"GetClientRectangle", &Control::GetClientRectangle},
    {"GetFocused", &Control::GetFocused},
    {"SetUserData", &Control::SetUserData},
    {"GetUserData", &Control::GetUserData},
    {"AddControl", &Control::AddControl},
    {"GetControl", &Control::GetControl},
    {"GetParent", &Control::GetParent},
    {"GetControlsCount", &Control::GetControlsCount},
    {"UpdatePosition", &Control::UpdatePosition},
    {nullptr, nullptr},
};
// The count includes the null end row, so adding or removing a method must update it.
static_assert(std::size(s_methods) == 46, "the Control table has 45 rows and its end");
// Registers under the same type name that PushToLua uses for its objects.
Script::ScriptTable<Control> s_table("Control", s_methods);

}  // namespace

// Returns the rows with their null end row, for use outside this file.
const Script::MethodRow<Control>* GetControlMethodRows() { return s_methods; }

// Returns the count from PushObject as the number of results.
int32_t Control::PushToLua(lua_State* state) { return Script::PushObject(state, this, "Control"); }

int32_t Control::SetPosition(lua_State* state) {
    if (!HasArgument(state)) return 0;
    Math::Vector2D position;
    // Two or more arguments with a non-table first one are read as x at index 1 and y at index 2.
    // A table, or a lone non-table argument, is read as a point at index 1.
    if (lua_gettop(state) >= 2 && !lua_istable(state, 1)) {
        position = Math::Vector2D(CheckNumber(state, 1), CheckNumber(state, 2));
    } else {
        LuaToPoint(state, 1, position.x, position.y);
    }
    SetPosition(position);
    return 0;
}

int32_t Control::SetPositionX(lua_State* state) {
    // Only x comes from the script; y is kept, and the move still goes through
    // SetPosition(Vector2D).
    if (HasArgument(state)) SetPosition(Math::Vector2D(CheckNumber(state, 1), m_position.y));
    return 0;
}

int32_t Control::SetPositionY(lua_State* state) {
    if (HasArgument(state)) SetPosition(Math::Vector2D(m_position.x, CheckNumber(state, 1)));
    return 0;
}

int32_t Control::GetPosition(lua_State* state) {
    Reserve(state);
    PushPoint(state, m_position.x, m_position.y);
    return 1;
}

// The push helpers return their own count, so these getters pass it straight back.
int32_t Control::GetPositionX(lua_State* state) { return PushNumber(state, m_position.x); }
int32_t Control::GetPositionY(lua_State* state) { return PushNumber(state, m_position.y); }

int32_t Control::SetWidth(lua_State* state) {
    if (HasArgument(state)) SetWidth(CheckNumber(state, 1));
    return 0;
}
int32_t Control::GetWidth(lua_State* state) { return PushNumber(state, m_width); }

int32_t Control::SetHeight(lua_State* state) {
    if (HasArgument(state)) SetHeight(CheckNumber(state, 1));
    return 0;
}
int32_t Control::GetHeight(lua_State* state) { return PushNumber(state, m_height); }

int32_t Control::SetControlSize(lua_State* state) {
    if (!HasArgument(state)) return 0;
    float width = 0.0f;
    float height = 0.0f;
    // Reads both dimensions from the value at index 1 and applies them in one call.
    LuaToSize(state, 1, width, height);
    SetControlSize(width, height);
    return 0;
}

int32_t Control::GetControlSize(lua_State* state) {
    PushSize(state, m_width, m_height);
    return 1;
}

int32_t Control::SetSkin(lua_State* state) {
    if (HasArgument(state)) SetSkin(CheckText(state, 1));
    return 0;
}
int32_t Control::GetSkin(lua_State* state) { return PushText(state, m_skinName); }

int32_t Control::SetText(lua_State* state) {
    if (HasArgument(state)) SetText(CheckText(state, 1));
    return 0;
}
// Pushes the result of GetText() rather than a stored field.
int32_t Control::GetText(lua_State* state) { return PushText(state, GetText()); }

int32_t Control::SetVisible(lua_State* state) {
    // Uses Lua truthiness: nil and false give false, and every other value, 0 included, gives
    // true.
    if (HasArgument(state)) SetVisible(lua_toboolean(state, 1) != 0);
    return 0;
}
// Pushes IsEffectivelyVisible, not a stored flag.
int32_t Control::GetVisible(lua_State* state) { return PushBoolean(state, IsEffectivelyVisible()); }

int32_t Control::SetFont(lua_State* state) {
    if (HasArgument(state)) SetFont(CheckText(state, 1));
    return 0;
}
int32_t Control::GetFont(lua_State* state) { return PushText(state, m_fontName); }

int32_t Control::SetModulationColor(lua_State* state) {
    if (HasArgument(state)) SetModulationColor(ToColor(state, 1));
    return 0;
}
int32_t Control::GetModulationColor(lua_State* state) { return PushColorValue(state, m_modulationColor); }

int32_t Control::SetTextModulationColor(lua_State* state) {
    // Written straight to the field, unlike SetModulationColor, which calls the setter.
    if (HasArgument(state)) m_textModulationColor = ToColor(state, 1);
    return 0;
}
int32_t Control::GetTextModulationColor(lua_State* state) { return PushColorValue(state, m_textModulationColor); }

int32_t Control::SetOpacity(lua_State* state) {
    if (HasArgument(state)) SetOpacity(CheckNumber(state, 1));
    return 0;
}
// Pushes GetEffectiveOpacity, not a stored opacity.
int32_t Control::GetOpacity(lua_State* state) { return PushNumber(state, GetEffectiveOpacity()); }

int32_t Control::SetEnabled(lua_State* state) {
    if (HasArgument(state)) SetEnabled(lua_toboolean(state, 1) != 0);
    return 0;
}
// Pushes IsEffectivelyEnabled, not a stored flag.
int32_t Control::GetEnabled(lua_State* state) { return PushBoolean(state, IsEffectivelyEnabled()); }

int32_t Control::SetName(lua_State* state) {
    // Stored directly, with no setter call.
    if (HasArgument(state)) m_name = CheckText(state, 1);
    return 0;
}
int32_t Control::GetName(lua_State* state) { return PushText(state, m_name); }

int32_t Control::SetTabStop(lua_State* state) {
    if (HasArgument(state)) SetTabStop(lua_toboolean(state, 1) != 0);
    return 0;
}
int32_t Control::GetTabStop(lua_State* state) { return PushBoolean(state, m_tabStop); }

int32_t Control::SetTabIndex(lua_State* state) {
    int32_t index = 0;
    // Only the field changes when ReadInt32Argument succeeds; nothing is re-sorted here.
    if (Script::ReadInt32Argument(state, 1, index)) m_tabIndex = index;
    return 0;
}
int32_t Control::GetTabIndex(lua_State* state) {
    Reserve(state);
    lua_pushinteger(state, m_tabIndex);
    return 1;
}

// Ignores any script arguments.
int32_t Control::Destroy(lua_State*) {
    Destroy();
    return 0;
}

int32_t Control::GetRectangle(lua_State* state) { return PushRectangle(state, m_rectangle); }
int32_t Control::GetClientRectangle(lua_State* state) { return PushRectangle(state, m_clientRectangle); }
int32_t Control::GetFocused(lua_State* state) { return PushBoolean(state, m_focused); }

int32_t Control::SetUserData(lua_State* state) {
    // Only an engine object can be kept (and saved); anything else counts as missing.
    if (Core::Object* object = Script::ToObject<Core::Object>(state, 1)) m_userData = object;
    return 0;
}

// Pushes nothing when no user data is set; otherwise the object pushes itself.
int32_t Control::GetUserData(lua_State* state) { return m_userData ? m_userData->PushToLua(state) : 0; }

int32_t Control::AddControl(lua_State* state) {
    // An argument that is not a Control is ignored.
    if (Control* child = Script::ToObject<Control>(state, 1)) AddControl(child);
    return 0;
}

int32_t Control::GetControl(lua_State* state) {
    if (!HasArgument(state)) return 0;
    Control* child = nullptr;
    // A number selects a child by index through GetChild, and a string by name through FindChild.
    // Numeric strings go the index way, because lua_isnumber accepts them. Any other argument
    // pushes nothing.
    if (lua_isnumber(state, 1))
        child = GetChild(Script::ToInt32(lua_tonumber(state, 1)));
    else if (lua_isstring(state, 1))
        child = FindChild(CheckText(state, 1));
    return child ? child->PushToLua(state) : 0;
}

// A root control pushes nothing.
int32_t Control::GetParent(lua_State* state) { return m_parent ? m_parent->PushToLua(state) : 0; }

int32_t Control::GetControlsCount(lua_State* state) {
    Reserve(state);
    lua_pushinteger(state, GetChildCount());
    return 1;
}

int32_t Control::UpdatePosition(lua_State*) {
    UpdatePosition();
    return 0;
}

}  // namespace GUI
