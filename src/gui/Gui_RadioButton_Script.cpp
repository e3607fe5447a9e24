// Script glue of radio buttons: the "RadioButton" methods. The setters that
// also reach the skin do so through the radio button's own operations, so
// their rows call the control's bindings, which dispatch to them.

#include "gui/Gui_RadioButton.h"
#include "gui/Gui_ScriptArguments.h"
#include "script/Lua_ScriptTable.h"

namespace GUI {

namespace {

using namespace ScriptArguments;

const Script::MethodRow<RadioButton> s_methods[] = {
    {"UpdatePosition", &Control::UpdatePosition},
    {"SetModulationColor", &Control::SetModulationColor},
    {"SetPosition", &Control::SetPosition},
    {"SetOpacity", &Control::SetOpacity},
    {"SetVisible", &Control::SetVisible},
    {"SetEnabled", &Control::SetEnabled},
    {"SetChecked", &RadioButton::SetChecked},
    {"GetChecked", &RadioButton::GetChecked},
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
    {"GetVisible", &Control::GetVisible},
    {"SetFont", &Control::SetFont},
    {"GetFont", &Control::GetFont},
    {"GetModulationColor", &Control::GetModulationColor},
    {"SetTextModulationColor", &Control::SetTextModulationColor},
    {"GetTextModulationColor", &Control::GetTextModulationColor},
    {"GetOpacity", &Control::GetOpacity},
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
    {nullptr, nullptr},
};
static_assert(std::size(s_methods) == 48, "the RadioButton table has 47 rows and its end");
Script::ScriptTable<RadioButton> s_table("RadioButton", s_methods);

}  // namespace

int32_t RadioButton::PushToLua(lua_State* state) { return Script::PushObject(state, this, "RadioButton"); }

int32_t RadioButton::SetChecked(lua_State* state) {
    if (HasArgument(state)) SetChecked(ToBoolean(state, 1));
    return 0;
}

int32_t RadioButton::GetChecked(lua_State* state) { return PushBoolean(state, m_checked); }

}  // namespace GUI
