// Script glue of forms: the "Form" methods, the form's own rows first. Its
// "SetPosition", "SetOpacity" and "SetVisible" rows call the control's
// bindings, which dispatch to the form's own operations.

#include "gui/Gui_Form.h"
#include "gui/Gui_ScriptArguments.h"
#include "gui/Gui_ScriptRows.h"
#include "script/Lua_ScriptTable.h"

namespace GUI {

namespace {

using namespace ScriptArguments;

// The own rows first, then the control's that are not replaced.
const std::vector<Script::MethodRow<Form>> s_methods = WithControlRows<Form>(
    {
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
    },
    {"SetPosition", "SetVisible", "SetOpacity", "UpdatePosition"});
// Built from s_methods, which is defined above in this file, so the vector is already filled when
// the table takes its data pointer.
Script::ScriptTable<Form> s_table("Form", s_methods.data());

}  // namespace

// Pushes this form under the "Form" table, so a script sees the rows above.
int32_t Form::PushToLua(lua_State* state) { return Script::PushObject(state, this, "Form"); }

// Takes no arguments and returns no values to the script.
int32_t Form::Close(lua_State*) {
    Close();
    return 0;
}

int32_t Form::SetModal(lua_State* state) {
    // Without an argument nothing changes; otherwise argument 1, read as a boolean, goes through
    // SetModal so the HUD's modal slot follows.
    if (HasArgument(state)) SetModal(ToBoolean(state, 1));
    return 0;
}
int32_t Form::GetModal(lua_State* state) { return PushBoolean(state, m_modal); }

int32_t Form::SetShowOnlyControls(lua_State* state) {
    // Goes through the setter, so the close button's visibility is updated.
    if (HasArgument(state)) SetShowOnlyControls(ToBoolean(state, 1));
    return 0;
}
int32_t Form::GetShowOnlyControls(lua_State* state) { return PushBoolean(state, m_showOnlyControls); }

int32_t Form::SetPicture(lua_State* state) {
    // Goes through SetPicture, which reloads the texture even for the same name.
    if (HasArgument(state)) SetPicture(CheckText(state, 1));
    return 0;
}
int32_t Form::GetPicture(lua_State* state) { return PushText(state, m_pictureName); }

int32_t Form::SetInactiveModulationColor(lua_State* state) {
    // Stores the colour directly; Draw uses it on its next inactive frame.
    if (HasArgument(state)) m_inactiveModulationColor = ToColor(state, 1);
    return 0;
}
int32_t Form::GetInactiveModulationColor(lua_State* state) { return PushColorValue(state, m_inactiveModulationColor); }

int32_t Form::SetCloseButtonVisible(lua_State* state) {
    // Through the setter, which updates the close button at once.
    if (HasArgument(state)) SetCloseButtonVisible(ToBoolean(state, 1));
    return 0;
}
int32_t Form::GetCloseButtonVisible(lua_State* state) { return PushBoolean(state, m_closeButtonVisible); }

namespace {

// The four frame setters: a number when one is given.
int32_t SetFrameValue(lua_State* state, Form& form, void (Form::*setter)(float)) {
    // Calls the given float setter, which lays the form out again; without an argument nothing
    // changes.
    if (HasArgument(state)) (form.*setter)(CheckNumber(state, 1));
    return 0;
}

}  // namespace

// &Form::SetCaptionHeight resolves to the float overload because the parameter asks for void
// (Form::*)(float); the same holds for the three setters below.
int32_t Form::SetCaptionHeight(lua_State* state) { return SetFrameValue(state, *this, &Form::SetCaptionHeight); }
int32_t Form::GetCaptionHeight(lua_State* state) { return PushNumber(state, m_captionHeight); }
int32_t Form::SetBottomBorderHeight(lua_State* state) { return SetFrameValue(state, *this, &Form::SetBottomBorderHeight); }
int32_t Form::GetBottomBorderHeight(lua_State* state) { return PushNumber(state, m_bottomBorderHeight); }
int32_t Form::SetLeftBorderWidth(lua_State* state) { return SetFrameValue(state, *this, &Form::SetLeftBorderWidth); }
int32_t Form::GetLeftBorderWidth(lua_State* state) { return PushNumber(state, m_leftBorderWidth); }
int32_t Form::SetRightBorderWidth(lua_State* state) { return SetFrameValue(state, *this, &Form::SetRightBorderWidth); }
int32_t Form::GetRightBorderWidth(lua_State* state) { return PushNumber(state, m_rightBorderWidth); }

}  // namespace GUI
