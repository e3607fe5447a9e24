// Script glue of buttons: the "Button" methods. The button's own setters
// reach the skin through the button's own operations, so their rows call the
// control's bindings, which dispatch to them.

#include "gui/Gui_Button.h"
#include "gui/Gui_ScriptRows.h"
#include "script/Lua_ScriptTable.h"

namespace GUI {

namespace {

// The own rows first, then the control's that are not replaced.
const std::vector<Script::MethodRow<Button>> s_methods = WithControlRows<Button>(
    {
        {"SetModulationColor", &Control::SetModulationColor},
        {"SetPosition", &Control::SetPosition},
        {"SetOpacity", &Control::SetOpacity},
        {"SetVisible", &Control::SetVisible},
        {"SetEnabled", &Control::SetEnabled},
        {"UpdatePosition", &Control::UpdatePosition},
    },
    {"SetModulationColor", "SetPosition", "SetOpacity", "SetVisible", "SetEnabled", "UpdatePosition"});
Script::ScriptTable<Button> s_table("Button", s_methods.data());

}  // namespace

int32_t Button::PushToLua(lua_State* state) { return Script::PushObject(state, this, "Button"); }

}  // namespace GUI
