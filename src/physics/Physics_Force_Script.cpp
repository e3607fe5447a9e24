// Script glue of forces and force lists.

#include "physics/Physics_Force.h"
#include "physics/Physics_Forces.h"
#include "physics/Physics_RigidBody.h"
#include "physics/Physics_ScriptArguments.h"

namespace Physics2D {

using namespace ScriptArguments;

int32_t Force::LuaInitialize(lua_State* state) {
    if (!Has(state, 1)) return 0;
    // Each binding returns 0 without calling the force when Has(state, 1) is false, so a call with
    // no argument does nothing; otherwise it returns the count of results it pushed.
    Initialize(Script::ToObject<RigidBody>(state, 1));
    return 0;
}

int32_t Force::LuaEvaluate(lua_State* state) {
    if (!Has(state, 1)) return 0;
    // The value from CheckFloat goes straight to Evaluate; LuaUpdate below follows the same
    // pattern, but Update's result is not pushed.
    Evaluate(CheckFloat(state, 1));
    return 0;
}

int32_t Force::LuaUpdate(lua_State* state) {
    if (!Has(state, 1)) return 0;
    Update(CheckFloat(state, 1));
    return 0;
}

int32_t Force::LuaSetPosition(lua_State* state) {
    if (!Has(state, 1)) return 0;
    SetPosition(LuaToPoint(state, 1));
    return 0;
}

// Each getter pushes one member and returns whatever result count its push helper reports.
int32_t Force::LuaGetPosition(lua_State* state) { return PushPointResult(state, m_position); }
int32_t Force::LuaGetVector(lua_State* state) { return PushVectorResult(state, m_vector); }
int32_t Force::LuaGetBody(lua_State* state) { return PushObjectOrNil(state, m_body); }
int32_t Force::LuaGetTime(lua_State* state) { return PushNumber(state, m_time); }

int32_t Force::LuaSetTimeToLive(lua_State* state) {
    if (!Has(state, 1)) return 0;
    SetTimeToLive(CheckFloat(state, 1));
    return 0;
}

int32_t Force::LuaGetTimeToLive(lua_State* state) { return PushNumber(state, m_timeToLive); }
int32_t Force::LuaGetEvaluatedForce(lua_State* state) { return PushVectorResult(state, m_evaluatedForce); }
int32_t Force::LuaGetEvaluatedTorque(lua_State* state) { return PushNumber(state, m_evaluatedTorque); }

// Pushes the list under "Forces", the name s_listTable registers, so scripts reach the methods in
// kListMethods.
int32_t Forces::PushToLua(lua_State* state) { return Script::PushObject(state, this, "Forces"); }

int32_t Forces::LuaSetBody(lua_State* state) {
    if (!Has(state, 1)) return 0;
    // The body from argument 1 replaces the list's body. Forces already in the list are not
    // rebound.
    SetBody(Script::ToObject<RigidBody>(state, 1));
    return 0;
}

int32_t Forces::LuaGetBody(lua_State* state) { return PushObjectOrNil(state, m_body); }

int32_t Forces::LuaAddForce(lua_State* state) {
    if (!Has(state, 1)) return 0;
    // Returns AddForce's id as a number, so a null force from argument 1 comes back as NO_FORCE_ID
    // rather than as a missing result.
    return PushNumber(state, AddForce(Script::ToObject<Force>(state, 1)));
}

int32_t Forces::LuaRemoveForce(lua_State* state) {
    if (!Has(state, 1)) return 0;
    // The flag is false for an id past the last slot or for a slot that is already empty.
    return PushFlag(state, RemoveForce(CheckId(state, 1)));
}

int32_t Forces::LuaRemoveAllForces(lua_State* state) {
    // RemoveAllForces always returns true, so this binding always pushes the number 1 as its one
    // result.
    RemoveAllForces();
    return PushNumber(state, 1);
}

namespace {

// The rows end with a null-name row, which the table reads as the end of the list.
const Script::MethodRow<Forces> kListMethods[] = {
    {"SetBody", &Forces::LuaSetBody},
    {"GetBody", &Forces::LuaGetBody},
    {"AddForce", &Forces::LuaAddForce},
    {"RemoveForce", &Forces::LuaRemoveForce},
    {"RemoveAllForces", &Forces::LuaRemoveAllForces},
    {"UpdateForces", nullptr},
    {nullptr, nullptr},
};
Script::ScriptTable<Forces> s_listTable("Forces", kListMethods);

// One row table serves all four script names below, so every kind answers the same twelve methods.
const Script::MethodRow<Force> kMethods[] = {
    {"Initialize", &Force::LuaInitialize},
    {"Evaluate", &Force::LuaEvaluate},
    {"Update", &Force::LuaUpdate},
    {"SetPosition", &Force::LuaSetPosition},
    {"GetPosition", &Force::LuaGetPosition},
    {"GetVector", &Force::LuaGetVector},
    {"GetBody", &Force::LuaGetBody},
    {"GetTime", &Force::LuaGetTime},
    {"SetTimeToLive", &Force::LuaSetTimeToLive},
    {"GetTimeToLive", &Force::LuaGetTimeToLive},
    {"GetEvaluatedForce", &Force::LuaGetEvaluatedForce},
    {"GetEvaluatedTorque", &Force::LuaGetEvaluatedTorque},
    {nullptr, nullptr},
};
// The kinds push themselves under their own names and answer the same rows.
Script::ScriptTable<Force> s_table("Force", kMethods);
Script::ScriptTable<Force> s_constantTable("ConstantForce", kMethods);
Script::ScriptTable<Force> s_gravityTable("GravityForce", kMethods);
Script::ScriptTable<Force> s_dragTable("DragForce", kMethods);

}  // namespace

}  // namespace Physics2D
