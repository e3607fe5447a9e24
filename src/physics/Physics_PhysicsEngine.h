#pragma once
// The 2D rigid-body world of a game: it owns the registered bodies (named by
// 1-based ids), the joints and contacts between them and the constraint
// solver, and runs two passes per frame: Update before the collision pass
// (forces, joints and last frame's contacts, integration) and
// PostCollisionUpdate after it (this frame's contacts, position correction).
// Velocities cross the per-id accessors times the scale (in) and divided by
// it (out); angles cross in degrees.

#include <cstdint>
#include <deque>
#include <vector>

#include "core/Core_Object.h"
#include "physics/Physics_ConstraintSolver.h"
#include "physics/Physics_Contact.h"
#include "physics/Physics_Joint.h"
#include "physics/Physics_ProgramValues.h"
#include "physics/Physics_RigidBody.h"

namespace Physics2D {

class PhysicsEngine;

// Fills the contact list once per position pass (with AddContact).
using ContactListUpdateFunction = void (*)(PhysicsEngine* engine, void* data);

class PhysicsEngine : public Core::Object {
    CORE_DECLARE_OBJECT(PhysicsEngine)
public:
    // Most previous contacts carried into a position pass, in total and per
    // new contact.
    static constexpr int32_t CarryOverTotalLimit = 500;
    static constexpr int32_t CarryOverPerContactLimit = 25;
    // The fewest and the most solver iterations SetAccuracy stores.
    static constexpr uint32_t MinimumAccuracy = ConstraintSolver::MinimumIterations;
    static constexpr uint32_t MaximumAccuracy = ConstraintSolver::MaximumIterations;
    // The first field of the engine's record.
    static constexpr int32_t RecordTag = 245;

    // Makes the static body and records it, with plus infinity, as the
    // program's.
    PhysicsEngine();
    ~PhysicsEngine() override;
    PhysicsEngine(const PhysicsEngine&) = delete;
    PhysicsEngine& operator=(const PhysicsEngine&) = delete;

    int32_t PushToLua(lua_State* state) override;
    // The engine's block: tag, static body, free ids (the last freed first),
    // the body array, the step bodies, the joints, the solver's settings,
    // the carry-over limits and the program-wide values. Contacts and the
    // callback are not part of it.
    void Save(Core::File& file) override;
    // Reads the block into this engine, replacing its world, and makes the
    // static body read the program's. A block with another tag, free ids
    // that name no empty element, missing bodies, an iteration count or a
    // program-wide value out of range fails the stream and leaves the
    // engine as it was.
    void Load(Core::File& file) override;

    void SetContactListUpdate(ContactListUpdateFunction callback) { m_contactListUpdate = callback; }
    void SetContactListUpdateData(void* data) { m_contactListUpdateData = data; }
    ContactListUpdateFunction GetContactListUpdate() const { return m_contactListUpdate; }
    void* GetContactListUpdateData() const { return m_contactListUpdateData; }

    // Ignored for 0.
    void SetScale(float scale);
    float GetScale() const { return g_programValues.scale; }
    // Clamped to the minimum and the maximum.
    void SetAccuracy(uint32_t iterations);
    uint32_t GetAccuracy() const { return m_solver.GetIterations(); }
    // Taken only when greater than 0.
    void SetMaximumSimulationStep(float step);
    float GetMaximumSimulationStep() const { return g_programValues.maximumSimulationStep; }
    float GetPlusInfinity() const { return g_programValues.plusInfinity; }
    float GetMinusInfinity() const { return -g_programValues.plusInfinity; }
    float GetSimulationStep() const { return g_programValues.simulationStep; }
    float GetSimulationInverseStep() const { return g_programValues.simulationInverseStep; }
    float GetEpsilon() const { return g_programValues.epsilon; }
    // The program-wide static body.
    RigidBody* GetStaticBody() const { return g_programValues.staticBody; }

    // Refreshes the body's transform (telling its owner) and gives it an id:
    // the most recently freed one, else a new one. 0 for a null body.
    uint32_t AddRigidBody(const Core::SmartPointer<RigidBody>& body);
    // A copy of the body of id for a new owner (data), added; 0 without one.
    uint32_t CloneRigidBody(uint32_t id, void* data);
    // Frees the id; joints holding the body fall back to the static body and
    // contacts with it are dropped. False when the id names no body.
    bool RemoveRigidBody(uint32_t id);
    // The body of id, or null (0, beyond the array, or freed).
    Core::SmartPointer<RigidBody> GetRigidBody(uint32_t id) const;
    // How many ids the array spans, freed ones included.
    uint32_t GetRigidBodyCount() const { return static_cast<uint32_t>(m_bodies.size()); }

    // Per-id accessors: false, and nothing changes, when the id names no body.
    bool SetMassProperties(uint32_t id, const MassProperties& massProperties);
    bool GetMassProperties(uint32_t id, MassProperties& massProperties) const;
    bool SetRigidBodyPosition(uint32_t id, const Math::Vector2D& position);
    bool SetRigidBodyOrientation(uint32_t id, float degrees);
    bool SetRigidBodyVelocity(uint32_t id, const Math::Vector2D& velocity);
    bool GetRigidBodyVelocity(uint32_t id, Math::Vector2D& velocity) const;
    bool SetRigidBodyAngularVelocity(uint32_t id, float degreesPerSecond);
    bool GetRigidBodyAngularVelocity(uint32_t id, float& degreesPerSecond) const;
    bool GetRigidBodyCenterOfMass(uint32_t id, Math::Vector2D& centre) const;
    bool AddRigidBodyForce(uint32_t id, const Core::SmartPointer<Force>& force, uint32_t& forceId);
    // True only when the slot held a force.
    bool RemoveRigidBodyForce(uint32_t id, uint32_t forceId);
    bool RemoveAllRigidBodyForces(uint32_t id);

    // Binds the joint to the bodies of the ids (the static body for a missing
    // one) and lists it; null, and nothing listed, when both are missing.
    Joint* AddJoint(uint32_t id1, uint32_t id2, const Core::SmartPointer<Joint>& joint);
    void RemoveJoint(Joint* joint);
    // As AddJoint, and a missing side's measured position becomes (0, 0).
    Contact* AddContact(uint32_t id1, uint32_t id2, const Core::SmartPointer<Contact>& contact);
    void RemoveContact(Contact* contact);

    // Empties the world; the static body, the callback and the settings stay.
    void Reset();

    // The velocity pass.
    void Update(float dt);
    // The position pass.
    void PostCollisionUpdate(float dt);

    const std::vector<Core::SmartPointer<Joint>>& GetJoints() const { return m_joints; }
    const std::vector<Core::SmartPointer<Contact>>& GetContacts() const { return m_contacts; }
    const std::vector<Core::SmartPointer<Joint>>& GetConstraints() const { return m_constraints; }
    const std::vector<Core::SmartPointer<RigidBody>>& GetStepBodies() const { return m_stepBodies; }
    const ConstraintSolver& GetSolver() const { return m_solver; }
    ConstraintSolver& GetSolver() { return m_solver; }
    const std::deque<uint32_t>& GetFreeIds() const { return m_freeIds; }
    int32_t GetCarryOverTotalLimit() const { return m_carryOverTotalLimit; }
    int32_t GetCarryOverPerContactLimit() const { return m_carryOverPerContactLimit; }

    // Script bindings: arguments from stack index 1, the result count back.
    int32_t LuaAddRigidBody(lua_State* state);
    int32_t LuaRemoveRigidBody(lua_State* state);
    int32_t LuaAddJoint(lua_State* state);
    int32_t LuaRemoveJoint(lua_State* state);
    int32_t LuaAddContact(lua_State* state);
    int32_t LuaRemoveContact(lua_State* state);
    int32_t LuaGetRigidBody(lua_State* state);
    int32_t LuaGetRigidBodyList(lua_State* state);
    int32_t LuaSetMassProperties(lua_State* state);
    int32_t LuaGetMassProperties(lua_State* state);
    int32_t LuaSetRigidBodyOrientation(lua_State* state);
    int32_t LuaSetRigidBodyVelocity(lua_State* state);
    int32_t LuaGetRigidBodyVelocity(lua_State* state);
    int32_t LuaSetRigidBodyAngularVelocity(lua_State* state);
    int32_t LuaGetRigidBodyCenterOfMass(lua_State* state);
    int32_t LuaRemoveRigidBodyForce(lua_State* state);
    int32_t LuaRemoveAllRigidBodyForces(lua_State* state);
    int32_t LuaUpdate(lua_State* state);
    int32_t LuaPostCollisionUpdate(lua_State* state);
    int32_t LuaReset(lua_State* state);
    int32_t LuaGetPlusInfinity(lua_State* state);
    int32_t LuaGetMinusInfinity(lua_State* state);
    int32_t LuaGetSimulationStep(lua_State* state);
    int32_t LuaGetSimulationInverseStep(lua_State* state);
    int32_t LuaSetMaximumSimulationStep(lua_State* state);
    int32_t LuaGetMaximumSimulationStep(lua_State* state);
    int32_t LuaSetAccuracy(lua_State* state);
    int32_t LuaGetAccuracy(lua_State* state);
    int32_t LuaSetScale(lua_State* state);
    int32_t LuaGetScale(lua_State* state);
    int32_t LuaGetEpsilon(lua_State* state);
    int32_t LuaGetStaticBody(lua_State* state);

private:
    // min(dt, maximum step) and its inverse, into the program-wide values.
    static void ComputeStep(float dt);
    // Fills the constraint list: before the collision pass every active joint
    // and contact; after it every active contact and the active joints
    // connected to their bodies through joints.
    void GatherConstraints(bool afterCollision);
    // The bodies of the gathered constraints, in first-seen order.
    uint32_t GatherBodies();
    // Steps common to both passes: rows counted, the solver sized, the row
    // records given their bodies.
    void PrepareRows();
    // Every constraint's rows filled through its views, dependency indices
    // made global, then the accumulators bound to the step bodies.
    void FillRows();
    // Every step body lets go of its accumulator.
    void UnbindAccumulators();
    void CarryOverContacts();
    // A mark no body or joint carries yet, for one membership test of a pass.
    static uint32_t NextGatherMark();
    // The body of id, or null.
    RigidBody* FindBody(uint32_t id) const;
    RigidBody* BodyOrStatic(uint32_t id, bool& missing) const;

    ContactListUpdateFunction m_contactListUpdate;
    void* m_contactListUpdateData;
    Core::SmartPointer<RigidBody> m_staticBody;
    std::vector<Core::SmartPointer<RigidBody>> m_bodies;
    std::deque<uint32_t> m_freeIds;  // a stack: pushed and taken at the back
    std::vector<Core::SmartPointer<RigidBody>> m_stepBodies;
    std::vector<Core::SmartPointer<Joint>> m_joints;
    std::vector<Core::SmartPointer<Contact>> m_contacts;
    std::vector<Core::SmartPointer<Contact>> m_previousContacts;
    std::vector<Core::SmartPointer<Joint>> m_constraints;
    std::vector<RigidBody*> m_contactBodies;
    std::vector<Core::SmartPointer<Contact>> m_carriedContacts;
    // The previous contacts' bodies while a position pass carries them over.
    struct PreviousSides {
        const RigidBody* body1;
        const RigidBody* body2;
        bool carried;
    };
    std::vector<PreviousSides> m_previousSides;
    ConstraintSolver m_solver;
    int32_t m_carryOverTotalLimit;
    int32_t m_carryOverPerContactLimit;
};

}  // namespace Physics2D
