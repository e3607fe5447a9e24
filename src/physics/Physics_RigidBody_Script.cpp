// Script glue of rigid bodies: velocities here are the body's own (not
// scaled), angles in degrees, and the mass properties a script asks for are
// a copy that belongs to the script.

#include "physics/Physics_RigidBody.h"
#include "physics/Physics_ScriptArguments.h"

namespace Physics2D {

using namespace ScriptArguments;

// A missing argument, or a value that is not a MassProperties, leaves the body unchanged; the
// values are copied as given.
int32_t RigidBody::LuaSetMassProperties(lua_State* state) {
    if (!Has(state, 1)) return 0;
    if (const MassProperties* massProperties = Script::ToObject<MassProperties>(state, 1))
        SetMassProperties(*massProperties);
    return 0;
}

int32_t RigidBody::LuaGetMassProperties(lua_State* state) {
    // Collected with the userdata that holds it, so it never points into the
    // body.
    MassProperties* copy = new MassProperties();
    copy->CopyValuesFrom(m_massProperties);
    // Changing the copy does not affect the body; the script must pass it back through
    // SetMassProperties.
    return Script::PushOwnedObject(state, copy, "MassProperties");
}

int32_t RigidBody::LuaSetVelocity(lua_State* state) {
    // A non-table argument is ignored. The table gives the body's own units, and the velocity
    // solver is updated too.
    if (!Has(state, 1) || !lua_istable(state, 1)) return 0;
    SetVelocity(LuaToPoint(state, 1));
    return 0;
}

// Velocity goes out as a vector and position as a point.
int32_t RigidBody::LuaGetVelocity(lua_State* state) { return PushVectorResult(state, m_velocity); }

int32_t RigidBody::LuaSetAngularVelocity(lua_State* state) {
    if (!Has(state, 1)) return 0;
    // The value is in degrees per second; a non-number raises the script library's argument error.
    SetAngularVelocity(CheckFloat(state, 1));
    return 0;
}

int32_t RigidBody::LuaGetAngularVelocity(lua_State* state) { return PushNumber(state, GetAngularVelocity()); }

int32_t RigidBody::LuaSetPosition(lua_State* state) {
    if (!Has(state, 1) || !lua_istable(state, 1)) return 0;
    // The position solver state is updated too, so the next Update continues from this point.
    SetPosition(LuaToPoint(state, 1));
    return 0;
}

int32_t RigidBody::LuaGetPosition(lua_State* state) { return PushPointResult(state, m_position); }

int32_t RigidBody::LuaSetOrientation(lua_State* state) {
    if (!Has(state, 1)) return 0;
    SetOrientation(CheckFloat(state, 1));
    return 0;
}

int32_t RigidBody::LuaGetOrientation(lua_State* state) { return PushNumber(state, GetOrientation()); }

int32_t RigidBody::LuaGetMatrix(lua_State* state) {
    // PushMatrix pushes one value, so the count is fixed at 1.
    PushMatrix(state, m_matrix);
    return 1;
}

int32_t RigidBody::LuaGetRotationMatrix(lua_State* state) {
    PushMatrix(state, m_rotationMatrix);
    return 1;
}

int32_t RigidBody::LuaGetInverseMatrix(lua_State* state) {
    PushMatrix(state, m_inverseMatrix);
    return 1;
}

int32_t RigidBody::LuaGetCenterOfMass(lua_State* state) { return PushPointResult(state, m_worldCentreOfMass); }

int32_t RigidBody::LuaAddForce(lua_State* state) {
    if (!Has(state, 1)) return 0;
    // The new force's id comes back as a number.
    return PushNumber(state, AddForce(Script::ToObject<Force>(state, 1)));
}

int32_t RigidBody::LuaRemoveForce(lua_State* state) {
    if (!Has(state, 1)) return 0;
    // The id is truncated toward zero; the answer is 1 if a force was removed and 0 if not.
    return PushFlag(state, RemoveForce(CheckId(state, 1)));
}

int32_t RigidBody::LuaRemoveAllForces(lua_State* state) {
    // Always answers 1, whatever RemoveAllForces returned.
    RemoveAllForces();
    return PushNumber(state, 1);
}

namespace {

const Script::MethodRow<RigidBody> kMethods[] = {
    {"SetMassProperties", &RigidBody::LuaSetMassProperties},
    {"GetMassProperties", &RigidBody::LuaGetMassProperties},
    {"SetVelocity", &RigidBody::LuaSetVelocity},
    {"GetVelocity", &RigidBody::LuaGetVelocity},
    {"SetAngularVelocity", &RigidBody::LuaSetAngularVelocity},
    {"GetAngularVelocity", &RigidBody::LuaGetAngularVelocity},
    {"SetPosition", &RigidBody::LuaSetPosition},
    {"GetPosition", &RigidBody::LuaGetPosition},
    {"SetOrientation", &RigidBody::LuaSetOrientation},
    {"GetOrientation", &RigidBody::LuaGetOrientation},
    {"GetMatrix", &RigidBody::LuaGetMatrix},
    {"GetRotationMatrix", &RigidBody::LuaGetRotationMatrix},
    {"GetInverseMatrix", &RigidBody::LuaGetInverseMatrix},
    {"GetCenterOfMass", &RigidBody::LuaGetCenterOfMass},
    {"SetData", nullptr},
    {"GetData", nullptr},
    {"AddForce", &RigidBody::LuaAddForce},
    {"RemoveForce", &RigidBody::LuaRemoveForce},
    {"RemoveAllForces", &RigidBody::LuaRemoveAllForces},
    {nullptr, nullptr},
};
// Registered under "RigidBody", the same name PushToLua pushes the body with.
Script::ScriptTable<RigidBody> s_table("RigidBody", kMethods);

}  // namespace

}  // namespace Physics2D
