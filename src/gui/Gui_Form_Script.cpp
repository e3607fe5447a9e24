// Script glue of forms: the "Form" methods, the form's own rows first. Its
// "SetPosition", "SetOpacity" and "SetVisible" rows call the control's
// bindings, which dispatch to the form's own operations.

#include "gui/Gui_Form.h"
#include "gui/Gui_ScriptArguments.h"
#include "script/Lua_ScriptTable.h"

namespace GUI {

namespace {

using namespace ScriptArguments;

const Script::MethodRow<Form> s_methods[] = {
    {"Close", &Form::Close},
    {"SetPosition", &Control::SetPosition},
    {"SetOpacity", &Control::SetOpacity},
    {"SetVisible", &Control::SetVisible},
    {"SetModal", &Form::SetModal},
    {"GetModal", &Form::GetModal},
    {"SetShowOnlyControls", &Form::SetShowOnlyControls},
    {"GetShowOnlyControls", &Form::GetShowOnlyControls},
    {"SetPicture", &Form::SetPicture},
    {"GetPicture", &Form::GetPicture},
    {"SetInactiveModulationColor", &Form::SetInactiveModulationColor},
    {"GetInactiveModulationColor", &Form::GetInactiveModulationColor},
    {"SetCloseButtonVisible", &Form::SetCloseButtonVisible},
    {"GetCloseButtonVisible", &Form::GetCloseButtonVisible},
    {"SetCaptionHeight", &Form::SetCaptionHeight},
    {"GetCaptionHeight", &Form::GetCaptionHeight},
    {"SetBottomBorderHeight", &Form::SetBottomBorderHeight},
    {"GetBottomBorderHeight", &Form::GetBottomBorderHeight},
    {"SetLeftBorderWidth", &Form::SetLeftBorderWidth},
    {"GetLeftBorderWidth", &Form::GetLeftBorderWidth},
    {"SetRightBorderWidth", &Form::SetRightBorderWidth},
    {"GetRightBorderWidth", &Form::GetRightBorderWidth},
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
    {"SetModulationColor", &Control::SetModulationColor},
    {"GetModulationColor", &Control::GetModulationColor},
    {"SetTextModulationColor", &Control::SetTextModulationColor},
    {"GetTextModulationColor", &Control::GetTextModulationColor},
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
    {nullptr, nullptr},
};
static_assert(std::size(s_methods) == 64, "the Form table has 63 rows and its end");
Script::ScriptTable<Form> s_table("Form", s_methods);

}  // namespace

int32_t Form::PushToLua(lua_State* state) { return Script::PushObject(state, this, "Form"); }

int32_t Form::Close(lua_State*) {
    Close();
    return 0;
}

int32_t Form::SetModal(lua_State* state) {
    if (HasArgument(state)) SetModal(ToBoolean(state, 1));
    return 0;
}
int32_t Form::GetModal(lua_State* state) { return PushBoolean(state, m_modal); }

int32_t Form::SetShowOnlyControls(lua_State* state) {
    if (HasArgument(state)) SetShowOnlyControls(ToBoolean(state, 1));
    return 0;
}
int32_t Form::GetShowOnlyControls(lua_State* state) { return PushBoolean(state, m_showOnlyControls); }

int32_t Form::SetPicture(lua_State* state) {
    if (HasArgument(state)) SetPicture(CheckText(state, 1));
    return 0;
}
int32_t Form::GetPicture(lua_State* state) { return PushText(state, m_pictureName); }

int32_t Form::SetInactiveModulationColor(lua_State* state) {
    if (HasArgument(state)) m_inactiveModulationColor = ToColor(state, 1);
    return 0;
}
int32_t Form::GetInactiveModulationColor(lua_State* state) { return PushColorValue(state, m_inactiveModulationColor); }

int32_t Form::SetCloseButtonVisible(lua_State* state) {
    if (HasArgument(state)) SetCloseButtonVisible(ToBoolean(state, 1));
    return 0;
}
int32_t Form::GetCloseButtonVisible(lua_State* state) { return PushBoolean(state, m_closeButtonVisible); }

namespace {

// The four frame setters: a number when one is given.
int32_t SetFrameValue(lua_State* state, Form& form, void (Form::*setter)(float)) {
    if (HasArgument(state)) (form.*setter)(CheckNumber(state, 1));
    return 0;
}

}  // namespace

int32_t Form::SetCaptionHeight(lua_State* state) { return SetFrameValue(state, *this, &Form::SetCaptionHeight); }
int32_t Form::GetCaptionHeight(lua_State* state) { return PushNumber(state, m_captionHeight); }
int32_t Form::SetBottomBorderHeight(lua_State* state) { return SetFrameValue(state, *this, &Form::SetBottomBorderHeight); }
int32_t Form::GetBottomBorderHeight(lua_State* state) { return PushNumber(state, m_bottomBorderHeight); }
int32_t Form::SetLeftBorderWidth(lua_State* state) { return SetFrameValue(state, *this, &Form::SetLeftBorderWidth); }
int32_t Form::GetLeftBorderWidth(lua_State* state) { return PushNumber(state, m_leftBorderWidth); }
int32_t Form::SetRightBorderWidth(lua_State* state) { return SetFrameValue(state, *this, &Form::SetRightBorderWidth); }
int32_t Form::GetRightBorderWidth(lua_State* state) { return PushNumber(state, m_rightBorderWidth); }

}  // namespace GUI
