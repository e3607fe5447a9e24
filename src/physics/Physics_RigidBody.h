#pragma once
// One simulated body: mass properties, its forces, velocity and position
// with an integrator each, and the transforms derived from position and
// orientation. Its owner (a game object) learns where the body went through
// two callbacks. Angles are radians inside and degrees at this interface.

#include <cstdint>

#include "core/Core_Object.h"
#include "math/Math_Matrix3.h"
#include "math/Math_Vector2D.h"
#include "physics/Physics_Forces.h"
#include "physics/Physics_MassProperties.h"
#include "physics/Physics_ODESolver.h"

namespace Physics2D {

// Tells the owner (data) that the body moved.
using BodyCallback = void (*)(RigidBody* body, void* data);

// The interface's angle factors.
constexpr float DegreesToRadians = 0.017453292f;
constexpr float RadiansToDegrees = 57.29578f;

class RigidBody : public Core::Object {
    CORE_DECLARE_OBJECT(RigidBody)
public:
    // For the class registry, before loading: no integrators, no callbacks.
    RigidBody();
    // Inverses of the mass properties derived again; integrators made for
    // the kind with zero states. The matrices stay identity until the owner
    // sets position and orientation and registration refreshes them.
    RigidBody(const MassProperties& massProperties, int32_t integratorKind, BodyCallback positionCallback,
              BodyCallback oldPositionCallback, void* data);
    // A copy for a new owner: motion, kind and callbacks copied, data
    // replaced, duplicates of the source's forces; a kind without
    // integrators gets Euler ones.
    RigidBody(const RigidBody& source, void* data);
    RigidBody(const RigidBody&) = delete;
    RigidBody& operator=(const RigidBody&) = delete;
    ~RigidBody() override;

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    // Reads the twenty fields into a staging copy and takes them only when
    // the record is whole: integrators of three components (or none),
    // forces that belong to no other body, a finite positive angular limit.
    void Load(Core::File& file) override;

    // One integration step of dt (semi-implicit: the new position uses the
    // new velocity), then the transforms are refreshed and the owner told.
    // A body without integrators is never integrated.
    virtual void Update(float dt);

    // Recomputes rotation, matrix, inverse and world centre; with flag 0 the
    // position callback is told, otherwise (or without one) the old-position
    // callback.
    void RefreshTransform(uint8_t flag);
    // Sums the forces for this step, times the program-wide scale.
    void AccumulateForces(float step);

    // The integrators' derivatives: forces (plus the constraint accumulator
    // while one is bound) over mass, and the body's current velocity.
    static void VelocityDerivative(float time, const float* state, float* output, RigidBody* body);
    static void PositionDerivative(float time, const float* state, float* output, RigidBody* body);

    void SetPosition(const Math::Vector2D& position);
    void SetOrientation(float degrees);
    void SetVelocity(const Math::Vector2D& velocity);
    void SetAngularVelocity(float degreesPerSecond);
    // All five values as given; nothing is derived again.
    void SetMassProperties(const MassProperties& massProperties);

    const Math::Vector2D& GetPosition() const { return m_position; }
    float GetOrientation() const { return m_orientation * RadiansToDegrees; }
    const Math::Vector2D& GetVelocity() const { return m_velocity; }
    float GetAngularVelocity() const { return m_angularVelocity * RadiansToDegrees; }
    // Radians and radians per second, as stored.
    float GetOrientationRadians() const { return m_orientation; }
    float GetAngularVelocityRadians() const { return m_angularVelocity; }
    const Math::Matrix3& GetMatrix() const { return m_matrix; }
    const Math::Matrix3& GetRotationMatrix() const { return m_rotationMatrix; }
    const Math::Matrix3& GetInverseMatrix() const { return m_inverseMatrix; }
    // The world centre of mass.
    const Math::Vector2D& GetCenterOfMass() const { return m_worldCentreOfMass; }
    const MassProperties& GetMassProperties() const { return m_massProperties; }
    int32_t GetIntegratorKind() const { return m_integratorKind; }
    ODESolver* GetVelocityIntegrator() const { return m_velocityIntegrator.Get(); }
    ODESolver* GetPositionIntegrator() const { return m_positionIntegrator.Get(); }
    const Math::Vector2D& GetForce() const { return m_force; }
    float GetTorque() const { return m_torque; }
    // The position pass's correction: position and orientation (radians)
    // moved without touching the integrators.
    void MoveBy(const Math::Vector2D& offset, float radians);
    // Force and torque of this step set to zero.
    void ClearForceAccumulators();

    // A negative time to live is taken as 0 (never expires).
    uint32_t AddForce(const Core::SmartPointer<Force>& force);
    bool RemoveForce(uint32_t id) { return m_forces.RemoveForce(id); }
    bool RemoveAllForces() { return m_forces.RemoveAllForces(); }
    Forces& GetForces() { return m_forces; }
    const Forces& GetForces() const { return m_forces; }

    void SetPositionCallback(BodyCallback callback) { m_positionCallback = callback; }
    void SetOldPositionCallback(BodyCallback callback) { m_oldPositionCallback = callback; }
    void SetData(void* data) { m_data = data; }
    void* GetData() const { return m_data; }

    // The solver's result for this body, bound only during a pass.
    void SetAccumulator(float* accumulator) { m_accumulator = accumulator; }
    float* GetAccumulator() const { return m_accumulator; }

    // Script bindings: arguments from stack index 1, the result count back.
    int32_t LuaSetMassProperties(lua_State* state);
    int32_t LuaGetMassProperties(lua_State* state);
    int32_t LuaSetVelocity(lua_State* state);
    int32_t LuaGetVelocity(lua_State* state);
    int32_t LuaSetAngularVelocity(lua_State* state);
    int32_t LuaGetAngularVelocity(lua_State* state);
    int32_t LuaSetPosition(lua_State* state);
    int32_t LuaGetPosition(lua_State* state);
    int32_t LuaSetOrientation(lua_State* state);
    int32_t LuaGetOrientation(lua_State* state);
    int32_t LuaGetMatrix(lua_State* state);
    int32_t LuaGetRotationMatrix(lua_State* state);
    int32_t LuaGetInverseMatrix(lua_State* state);
    int32_t LuaGetCenterOfMass(lua_State* state);
    int32_t LuaAddForce(lua_State* state);
    int32_t LuaRemoveForce(lua_State* state);
    int32_t LuaRemoveAllForces(lua_State* state);

    // Lets the engine mark a body as already listed in one pass without
    // searching its lists.
    uint32_t GetGatherMark() const { return m_gatherMark; }
    void SetGatherMark(uint32_t mark) { m_gatherMark = mark; }

private:
    void MakeIntegrators(int32_t kind, const std::vector<float>& velocityState,
                         const std::vector<float>& positionState);
    // Rotation, matrix, inverse and world centre from position and
    // orientation, without telling anyone.
    void RecomputeMatrices();

    Core::SmartPointer<ODESolver> m_velocityIntegrator;
    Core::SmartPointer<ODESolver> m_positionIntegrator;
    MassProperties m_massProperties;
    int32_t m_integratorKind;
    Forces m_forces;
    Math::Vector2D m_force;
    float m_torque;
    float* m_accumulator;
    Math::Vector2D m_velocity;
    float m_angularVelocity;
    Math::Vector2D m_position;
    float m_orientation;
    Math::Matrix3 m_rotationMatrix;
    Math::Matrix3 m_matrix;
    Math::Matrix3 m_inverseMatrix;
    Math::Vector2D m_worldCentreOfMass;
    BodyCallback m_positionCallback;
    BodyCallback m_oldPositionCallback;
    void* m_data;
    uint32_t m_gatherMark;
    // The position, orientation and centre of mass (their bits) the
    // matrices were last computed from.
    uint32_t m_matrixInputs[5] = {0, 0, 0, 0, 0};
    bool m_matricesValid = false;
};

}  // namespace Physics2D
