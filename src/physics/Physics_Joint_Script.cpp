// Script glue of joints and contacts: every kind answers the same rows under
// its own name.

#include "physics/Physics_Joint.h"
#include "physics/Physics_ScriptArguments.h"

namespace Physics2D {

using namespace ScriptArguments;

int32_t Joint::LuaSetActive(lua_State* state) {
    if (!Has(state, 1)) return 0;
    SetActive(luaL_checknumber(state, 1) != 0);
    return 0;
}

int32_t Joint::LuaIsActive(lua_State* state) { return PushNumber(state, m_active); }
int32_t Joint::LuaGetBody1(lua_State* state) { return PushObjectOrNil(state, m_body1.Get()); }
int32_t Joint::LuaGetBody2(lua_State* state) { return PushObjectOrNil(state, m_body2.Get()); }

namespace {

// "IsLimit" answers the active flag, not whether a limit row is in use.
const Script::MethodRow<Joint> kMethods[] = {
    {"SetActive", &Joint::LuaSetActive},
    {"IsActive", &Joint::LuaIsActive},
    {"IsLimit", &Joint::LuaIsActive},
    {"GetBody1", &Joint::LuaGetBody1},
    {"GetBody2", &Joint::LuaGetBody2},
    {nullptr, nullptr},
};
Script::ScriptTable<Joint> s_joint("Joint", kMethods);
Script::ScriptTable<Joint> s_nail("JointNail", kMethods);
Script::ScriptTable<Joint> s_hinge("JointHinge", kMethods);
Script::ScriptTable<Joint> s_spring("JointSpring", kMethods);
Script::ScriptTable<Joint> s_slider("JointSlider", kMethods);
Script::ScriptTable<Joint> s_fixed("JointFixed", kMethods);
Script::ScriptTable<Joint> s_motor("JointAngularMotor", kMethods);
Script::ScriptTable<Joint> s_contact("Contact", kMethods);

}  // namespace

}  // namespace Physics2D
