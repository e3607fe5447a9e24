// Script glue of buttons: the "Button" methods. The button's own setters
// reach the skin through the button's own operations, so their rows call the
// control's bindings, which dispatch to them.

#include "gui/Gui_Button.h"
#include "script/Lua_ScriptTable.h"

namespace GUI {

namespace {

const Script::MethodRow<Button> s_methods[] = {
    {"SetModulationColor", &Control::SetModulationColor},
    {"SetPosition", &Control::SetPosition},
    {"SetOpacity", &Control::SetOpacity},
    {"SetVisible", &Control::SetVisible},
    {"SetEnabled", &Control::SetEnabled},
    {"UpdatePosition", &Control::UpdatePosition},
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
static_assert(std::size(s_methods) == 46, "the Button table has 45 rows and its end");
Script::ScriptTable<Button> s_table("Button", s_methods);

}  // namespace

int32_t Button::PushToLua(lua_State* state) { return Script::PushObject(state, this, "Button"); }

}  // namespace GUI
