// Script glue of mass properties: setting a mass or an inertia derives its
// inverse again.

#include "physics/Physics_MassProperties.h"
#include "physics/Physics_ScriptArguments.h"

namespace Physics2D {

using namespace ScriptArguments;

int32_t MassProperties::LuaSetMass(lua_State* state) {
    if (!Has(state, 1)) return 0;
    // Goes through SetMass, so the inverse follows the new value; a call without an argument
    // returns 0 and changes nothing.
    SetMass(CheckFloat(state, 1));
    return 0;
}

// Each getter returns whatever PushNumber reports as pushed, which is the script's result count.
int32_t MassProperties::LuaGetMass(lua_State* state) { return PushNumber(state, m_mass); }
int32_t MassProperties::LuaGetInverseMass(lua_State* state) { return PushNumber(state, m_inverseMass); }

int32_t MassProperties::LuaSetInertia(lua_State* state) {
    if (!Has(state, 1)) return 0;
    // As with the mass, the inverse inertia is derived again; there is no script binding that sets
    // an inverse directly.
    SetInertia(CheckFloat(state, 1));
    return 0;
}

int32_t MassProperties::LuaGetInertia(lua_State* state) { return PushNumber(state, m_inertia); }
int32_t MassProperties::LuaGetInverseInertia(lua_State* state) { return PushNumber(state, m_inverseInertia); }

int32_t MassProperties::LuaSetCenterOfMass(lua_State* state) {
    if (!Has(state, 1)) return 0;
    // The point is read from stack index 1 by LuaToPoint; the inverses do not depend on the centre
    // and stay as they are.
    SetCenterOfMass(LuaToPoint(state, 1));
    return 0;
}

int32_t MassProperties::LuaGetCenterOfMass(lua_State* state) { return PushPointResult(state, m_centreOfMass); }

namespace {

// Null-terminated table; the names are what scripts call, and each maps to the member with the
// same meaning.
const Script::MethodRow<MassProperties> kMethods[] = {
    {"SetMass", &MassProperties::LuaSetMass},
    {"GetMass", &MassProperties::LuaGetMass},
    {"GetInverseMass", &MassProperties::LuaGetInverseMass},
    {"SetInertia", &MassProperties::LuaSetInertia},
    {"GetInertia", &MassProperties::LuaGetInertia},
    {"GetInverseInertia", &MassProperties::LuaGetInverseInertia},
    {"SetCenterOfMass", &MassProperties::LuaSetCenterOfMass},
    {"GetCenterOfMass", &MassProperties::LuaGetCenterOfMass},
    {nullptr, nullptr},
};
// Registers the table under "MassProperties" at static initialization.
Script::ScriptTable<MassProperties> s_table("MassProperties", kMethods);

}  // namespace

}  // namespace Physics2D
