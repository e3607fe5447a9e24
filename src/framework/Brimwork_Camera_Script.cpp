// Script glue of the camera: the "Camera" methods, the game object's rows
// first, then the camera's own.

#include <lua.hpp>

#include <vector>

#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_GameObjectRows.h"
#include "framework/Brimwork_ScriptClone.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// The camera's own script methods; the null row ends the list.
const Script::MethodRow<Camera> s_methods[] = {
    {"SetFOV", &Camera::SetFOV},
    {"GetFOV", &Camera::GetFOV},
    {"UpdateFromKeyboard", &Camera::UpdateFromKeyboard},
    {"MakeActiveListener", &Camera::MakeActiveListener},
    {"IsActiveListener", &Camera::IsActiveListener},
    {"Clone", &Camera::Clone},
    {nullptr, nullptr},
};
// ComposeKindRows lays out the game object's rows by CAMERA_TABLE_LAYOUT and then these; s_table
// keeps s_rows.data(), so s_rows is defined first, since namespace-scope objects of one file are
// built in order of definition, and it must stay unchanged for the table's lifetime.
const std::vector<Script::MethodRow<Camera>> s_rows = ComposeKindRows(CAMERA_TABLE_LAYOUT, s_methods);
Script::ScriptTable<Camera> s_table("Camera", s_rows.data());

}  // namespace

// Pushes this object under the "Camera" script type.
int32_t Camera::PushToLua(lua_State* state) { return Script::PushObject<Camera>(state, this, "Camera"); }

int32_t Camera::SetFOV(lua_State* state) {
    // When HasArguments turns the call down, the field of view stays as it is and no value is
    // returned.
    if (!HasArguments(state, 1)) return 0;
    // luaL_checknumber raises a script error for a non-number; the double is narrowed to float
    // before SetFOV.
    SetFOV(static_cast<float>(luaL_checknumber(state, 1)));
    return 0;
}

int32_t Camera::GetFOV(lua_State* state) { return PushNumber(state, m_fieldOfView); }

// Takes no arguments and returns no values to the script.
int32_t Camera::UpdateFromKeyboard(lua_State*) {
    UpdateFromKeyboard();
    return 0;
}

int32_t Camera::MakeActiveListener(lua_State*) {
    MakeActiveListener();
    return 0;
}

int32_t Camera::IsActiveListener(lua_State* state) { return PushBoolean(state, IsActiveListener()); }

// Returns whatever PushScriptClone pushes for a copy of this camera.
int32_t Camera::Clone(lua_State* state) { return PushScriptClone(state, *this); }

}  // namespace Brimwork
