// Script glue of the camera: its own rows of the "Camera" methods. The game
// object's rows that the table repeats arrive with the game object's table.

#include <lua.hpp>

#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

const Script::MethodRow<Camera> s_methods[] = {
    {"SetFOV", &Camera::SetFOV},
    {"GetFOV", &Camera::GetFOV},
    {"UpdateFromKeyboard", &Camera::UpdateFromKeyboard},
    {"MakeActiveListener", &Camera::MakeActiveListener},
    {"IsActiveListener", &Camera::IsActiveListener},
    {nullptr, nullptr},
};
Script::ScriptTable<Camera> s_table("Camera", s_methods);

}  // namespace

int32_t Camera::PushToLua(lua_State* state) { return Script::PushObject<Camera>(state, this, "Camera"); }

int32_t Camera::SetFOV(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    SetFOV(static_cast<float>(luaL_checknumber(state, 1)));
    return 0;
}

int32_t Camera::GetFOV(lua_State* state) { return PushNumber(state, m_fieldOfView); }

int32_t Camera::UpdateFromKeyboard(lua_State*) {
    UpdateFromKeyboard();
    return 0;
}

int32_t Camera::MakeActiveListener(lua_State*) {
    MakeActiveListener();
    return 0;
}

int32_t Camera::IsActiveListener(lua_State* state) { return PushBoolean(state, IsActiveListener()); }

}  // namespace Brimwork
