// Script glue of radio buttons: the "RadioButton" methods. The setters that
// also reach the skin do so through the radio button's own operations, so
// their rows call the control's bindings, which dispatch to them.

#include "gui/Gui_RadioButton.h"
#include "gui/Gui_ScriptArguments.h"
#include "gui/Gui_ScriptRows.h"
#include "script/Lua_ScriptTable.h"

namespace GUI {

namespace {

using namespace ScriptArguments;

// The own rows first, then the control's that are not replaced.
const std::vector<Script::MethodRow<RadioButton>> s_methods = WithControlRows<RadioButton>(
    {
        {"UpdatePosition", &Control::UpdatePosition},
        {"SetModulationColor", &Control::SetModulationColor},
        {"SetPosition", &Control::SetPosition},
        {"SetOpacity", &Control::SetOpacity},
        {"SetVisible", &Control::SetVisible},
        {"SetEnabled", &Control::SetEnabled},
        {"SetChecked", &RadioButton::SetChecked},
        {"GetChecked", &RadioButton::GetChecked},
    },
    {"SetModulationColor", "SetPosition", "SetOpacity", "SetVisible", "SetEnabled", "UpdatePosition"});
Script::ScriptTable<RadioButton> s_table("RadioButton", s_methods.data());

}  // namespace

int32_t RadioButton::PushToLua(lua_State* state) { return Script::PushObject(state, this, "RadioButton"); }

int32_t RadioButton::SetChecked(lua_State* state) {
    if (HasArgument(state)) SetChecked(ToBoolean(state, 1));
    return 0;
}

int32_t RadioButton::GetChecked(lua_State* state) { return PushBoolean(state, m_checked); }

}  // namespace GUI
