// Script glue of the physics engine: the per-id accessors answer 1 or 0,
// velocities cross scaled as in C++, and an object the engine does not have
// (a freed id, a refused joint) reaches the script as nil.

#include "physics/Physics_PhysicsEngine.h"

#include <algorithm>
#include <cstdint>

#include "physics/Physics_ScriptArguments.h"

namespace Physics2D {

using namespace ScriptArguments;

// When Has fails for index 1 the call returns nothing. Otherwise the body is added, but the id
// AddRigidBody gives is dropped, so the script gets no results even on success. A null object, for
// which AddRigidBody answers 0, adds nothing.
int32_t PhysicsEngine::LuaAddRigidBody(lua_State* state) {
    if (!Has(state, 1)) return 0;
    AddRigidBody(Script::ToObject<RigidBody>(state, 1));
    return 0;
}

// There is no Has check here: the id goes straight from CheckId to RemoveRigidBody. Its false for
// an id naming no body is discarded, so the script cannot tell a removal from a miss.
int32_t PhysicsEngine::LuaRemoveRigidBody(lua_State* state) {
    RemoveRigidBody(CheckId(state, 1));
    return 0;
}

// Both ids are read before AddJoint binds the joint. A missing id binds that side to the static
// body; only when both are missing does AddJoint return null and list nothing.
int32_t PhysicsEngine::LuaAddJoint(lua_State* state) {
    if (!Has(state, 3)) return 0;
    const uint32_t id1 = CheckId(state, 1);
    const uint32_t id2 = CheckId(state, 2);
    Joint* joint = AddJoint(id1, id2, Script::ToObject<Joint>(state, 3));
    // The null result is pushed through PushObjectOrNil rather than PushObject, so the script
    // receives nil, not a wrapped null pointer.
    if (!joint) return PushObjectOrNil(state, nullptr);
    return Script::PushObject(state, joint, "Joint");
}

int32_t PhysicsEngine::LuaRemoveJoint(lua_State* state) {
    if (!Has(state, 1)) return 0;
    RemoveJoint(Script::ToObject<Joint>(state, 1));
    return 0;
}

// Contacts follow the joint rules. In addition, a side whose id is missing gets (0, 0) as its
// measured position, so a contact against id 0 and id 5 is held by the static body on its first
// side.
int32_t PhysicsEngine::LuaAddContact(lua_State* state) {
    if (!Has(state, 3)) return 0;
    const uint32_t id1 = CheckId(state, 1);
    const uint32_t id2 = CheckId(state, 2);
    Contact* contact = AddContact(id1, id2, Script::ToObject<Contact>(state, 3));
    if (!contact) return PushObjectOrNil(state, nullptr);
    return Script::PushObject(state, contact, "Contact");
}

int32_t PhysicsEngine::LuaRemoveContact(lua_State* state) {
    if (!Has(state, 1)) return 0;
    RemoveContact(Script::ToObject<Contact>(state, 1));
    return 0;
}

// FindBody answers null for id 0, for an id beyond the array and for a freed id. With three
// elements, ids 0 and 4 both give nil.
int32_t PhysicsEngine::LuaGetRigidBody(lua_State* state) {
    if (!Has(state, 1)) return 0;
    return PushObjectOrNil(state, FindBody(CheckId(state, 1)));
}

int32_t PhysicsEngine::LuaGetRigidBodyList(lua_State* state) {
    // The count is capped at INT32_MAX because lua_createtable and lua_rawseti take int sizes and
    // keys.
    const int count = static_cast<int>(std::min<size_t>(m_bodies.size(), INT32_MAX));
    lua_createtable(state, count, 0);
    const int table = lua_gettop(state);
    for (int i = 0; i < count; ++i) {
        // A freed id leaves its key empty.
        if (!m_bodies[static_cast<size_t>(i)]) continue;
        PushObjectOrNil(state, m_bodies[static_cast<size_t>(i)].Get());
        // Slot i holds the body of id i + 1, since ids are 1-based, so the table keys equal the
        // ids. With ids 1 and 3 live and 2 freed, the table has keys 1 and 3 only.
        lua_rawseti(state, table, i + 1);
    }
    return 1;
}

int32_t PhysicsEngine::LuaSetMassProperties(lua_State* state) {
    if (!Has(state, 2)) return 0;
    const uint32_t id = CheckId(state, 1);
    const MassProperties* massProperties = Script::ToObject<MassProperties>(state, 2);
    // A second argument that ToObject cannot turn into MassProperties gives no results at all, not
    // a 0 flag.
    if (!massProperties) return 0;
    return PushFlag(state, SetMassProperties(id, *massProperties));
}

int32_t PhysicsEngine::LuaGetMassProperties(lua_State* state) {
    if (!Has(state, 2)) return 0;
    const uint32_t id = CheckId(state, 1);
    MassProperties* massProperties = Script::ToObject<MassProperties>(state, 2);
    if (!massProperties) return 0;
    // The script's own MassProperties object at index 2 is written in place. The flag tells
    // whether it was filled.
    return PushFlag(state, GetMassProperties(id, *massProperties));
}

int32_t PhysicsEngine::LuaSetRigidBodyOrientation(lua_State* state) {
    if (!Has(state, 2)) return 0;
    const uint32_t id = CheckId(state, 1);
    // The number is taken as degrees; the conversion happens inside SetRigidBodyOrientation.
    return PushFlag(state, SetRigidBodyOrientation(id, CheckFloat(state, 2)));
}

int32_t PhysicsEngine::LuaSetRigidBodyVelocity(lua_State* state) {
    if (!Has(state, 2)) return 0;
    const uint32_t id = CheckId(state, 1);
    // The point goes in as the script gave it; SetRigidBodyVelocity multiplies it by the scale.
    return PushFlag(state, SetRigidBodyVelocity(id, LuaToPoint(state, 2)));
}

int32_t PhysicsEngine::LuaGetRigidBodyVelocity(lua_State* state) {
    if (!Has(state, 2)) return 0;
    Math::Vector2D velocity;
    const bool found = GetRigidBodyVelocity(CheckId(state, 1), velocity);
    // The table at index 2 is written only when the id names a body. On a 0 flag the table keeps
    // whatever fields it had.
    if (found) FillPointTable(state, 2, velocity);
    return PushFlag(state, found);
}

int32_t PhysicsEngine::LuaSetRigidBodyAngularVelocity(lua_State* state) {
    if (!Has(state, 2)) return 0;
    const uint32_t id = CheckId(state, 1);
    return PushFlag(state, SetRigidBodyAngularVelocity(id, CheckFloat(state, 2)));
}

int32_t PhysicsEngine::LuaGetRigidBodyCenterOfMass(lua_State* state) {
    if (!Has(state, 2)) return 0;
    Math::Vector2D centre;
    const bool found = GetRigidBodyCenterOfMass(CheckId(state, 1), centre);
    if (found) FillPointTable(state, 2, centre);
    return PushFlag(state, found);
}

int32_t PhysicsEngine::LuaRemoveRigidBodyForce(lua_State* state) {
    if (!Has(state, 2)) return 0;
    const uint32_t id = CheckId(state, 1);
    // The force slot is read with CheckId, like a body id. The flag is 1 only when that slot held
    // a force.
    return PushFlag(state, RemoveRigidBodyForce(id, CheckId(state, 2)));
}

int32_t PhysicsEngine::LuaRemoveAllRigidBodyForces(lua_State* state) {
    if (!Has(state, 1)) return 0;
    return PushFlag(state, RemoveAllRigidBodyForces(CheckId(state, 1)));
}

int32_t PhysicsEngine::LuaUpdate(lua_State* state) {
    if (!Has(state, 1)) return 0;
    // This is the pass before collision. The script's collision step, then LuaPostCollisionUpdate,
    // must follow in the same frame for that frame's contacts to be solved.
    Update(CheckFloat(state, 1));
    return 0;
}

int32_t PhysicsEngine::LuaPostCollisionUpdate(lua_State* state) {
    if (!Has(state, 1)) return 0;
    PostCollisionUpdate(CheckFloat(state, 1));
    return 0;
}

int32_t PhysicsEngine::LuaReset(lua_State*) {
    Reset();
    return 0;
}

int32_t PhysicsEngine::LuaGetPlusInfinity(lua_State* state) { return PushNumber(state, GetPlusInfinity()); }
int32_t PhysicsEngine::LuaGetMinusInfinity(lua_State* state) { return PushNumber(state, GetMinusInfinity()); }
int32_t PhysicsEngine::LuaGetSimulationStep(lua_State* state) { return PushNumber(state, GetSimulationStep()); }
int32_t PhysicsEngine::LuaGetSimulationInverseStep(lua_State* state) {
    return PushNumber(state, GetSimulationInverseStep());
}

int32_t PhysicsEngine::LuaSetMaximumSimulationStep(lua_State* state) {
    // No Has check is made. A step of 0 or less is ignored by SetMaximumSimulationStep, so the old
    // maximum stays.
    SetMaximumSimulationStep(CheckFloat(state, 1));
    return 0;
}

int32_t PhysicsEngine::LuaGetMaximumSimulationStep(lua_State* state) {
    return PushNumber(state, GetMaximumSimulationStep());
}

int32_t PhysicsEngine::LuaSetAccuracy(lua_State* state) {
    // Truncated toward zero, then clamped: a negative number asks for the
    // fewest sweeps rather than four billion.
    const lua_Number requested = luaL_checknumber(state, 1);
    const int32_t whole = Script::ToInt32(requested);
    // The unconverted number is compared, so a huge request such as 1e10 maps to MaximumAccuracy
    // whatever ToInt32 does with it. Below that, 7.9 becomes 7, and SetAccuracy then clamps it
    // into the range.
    if (requested >= static_cast<lua_Number>(MaximumAccuracy))
        SetAccuracy(MaximumAccuracy);
    else
        SetAccuracy(whole < 0 ? 0u : static_cast<uint32_t>(whole));
    return 0;
}

int32_t PhysicsEngine::LuaGetAccuracy(lua_State* state) { return PushNumber(state, GetAccuracy()); }

int32_t PhysicsEngine::LuaSetScale(lua_State* state) {
    // SetScale ignores 0, so a script passing 0 leaves every velocity conversion unchanged.
    SetScale(CheckFloat(state, 1));
    return 0;
}

int32_t PhysicsEngine::LuaGetScale(lua_State* state) { return PushNumber(state, GetScale()); }
int32_t PhysicsEngine::LuaGetEpsilon(lua_State* state) { return PushNumber(state, GetEpsilon()); }
// This is the program-wide static body that AddJoint and AddContact use for a missing id. It is
// nil only if the program-wide value is null.
int32_t PhysicsEngine::LuaGetStaticBody(lua_State* state) { return PushObjectOrNil(state, GetStaticBody()); }

namespace {

// Rows without a binding are the names the engine answers with nothing.
const Script::MethodRow<PhysicsEngine> kMethods[] = {
    {"AddRigidBody", &PhysicsEngine::LuaAddRigidBody},
    {"CloneRigidBody", nullptr},
    {"RemoveRigidBody", &PhysicsEngine::LuaRemoveRigidBody},
    {"AddJoint", &PhysicsEngine::LuaAddJoint},
    {"RemoveJoint", &PhysicsEngine::LuaRemoveJoint},
    {"AddContact", &PhysicsEngine::LuaAddContact},
    {"RemoveContact", &PhysicsEngine::LuaRemoveContact},
    {"GetRigidBody", &PhysicsEngine::LuaGetRigidBody},
    {"GetRigidBodyList", &PhysicsEngine::LuaGetRigidBodyList},
    {"SetMassProperties", &PhysicsEngine::LuaSetMassProperties},
    {"GetMassProperties", &PhysicsEngine::LuaGetMassProperties},
    {"SetRigidBodyOrientation", &PhysicsEngine::LuaSetRigidBodyOrientation},
    {"GetRigidBodyOrientation", nullptr},
    {"SetRigidBodyVelocity", &PhysicsEngine::LuaSetRigidBodyVelocity},
    {"GetRigidBodyVelocity", &PhysicsEngine::LuaGetRigidBodyVelocity},
    {"SetRigidBodyAngularVelocity", &PhysicsEngine::LuaSetRigidBodyAngularVelocity},
    {"GetRigidBodyAngularVelocity", nullptr},
    {"GetRigidBodyCenterOfMass", &PhysicsEngine::LuaGetRigidBodyCenterOfMass},
    {"AddRigidBodyForce", nullptr},
    {"RemoveRigidBodyForce", &PhysicsEngine::LuaRemoveRigidBodyForce},
    {"RemoveAllRigidBodyForces", &PhysicsEngine::LuaRemoveAllRigidBodyForces},
    {"Update", &PhysicsEngine::LuaUpdate},
    {"PostCollisionUpdate", &PhysicsEngine::LuaPostCollisionUpdate},
    {"SetContactListUpdate", nullptr},
    {"SetContactListUpdateData", nullptr},
    {"GetContactListUpdateData", nullptr},
    {"Reset", &PhysicsEngine::LuaReset},
    {"GetPlusInfinity", &PhysicsEngine::LuaGetPlusInfinity},
    {"GetMinusInfinity", &PhysicsEngine::LuaGetMinusInfinity},
    {"GetSimulationStep", &PhysicsEngine::LuaGetSimulationStep},
    {"GetSimulationInverseStep", &PhysicsEngine::LuaGetSimulationInverseStep},
    {"SetMaximumSimulationStep", &PhysicsEngine::LuaSetMaximumSimulationStep},
    {"GetMaximumSimulationStep", &PhysicsEngine::LuaGetMaximumSimulationStep},
    {"SetAccuracy", &PhysicsEngine::LuaSetAccuracy},
    {"GetAccuracy", &PhysicsEngine::LuaGetAccuracy},
    {"SetScale", &PhysicsEngine::LuaSetScale},
    {"GetScale", &PhysicsEngine::LuaGetScale},
    {"GetEpsilon", &PhysicsEngine::LuaGetEpsilon},
    {"GetStaticBody", &PhysicsEngine::LuaGetStaticBody},
    {nullptr, nullptr},
};
// s_table is a namespace-scope object, so it is built during static initialization from kMethods.
// A new binding needs a row above the closing null row.
Script::ScriptTable<PhysicsEngine> s_table("PhysicsEngine", kMethods);

}  // namespace

}  // namespace Physics2D
