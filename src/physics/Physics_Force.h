#pragma once
// External forces on rigid bodies: a constant vector, gravity (mass times a
// direction times a magnitude) and drag (against the body's velocity and
// turning). A force is bound to one body, follows it, and may live for a
// limited time, after which its body's force list drops it.

#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

namespace Physics2D {

class RigidBody;

class Force : public Core::Object {
public:
    Force();
    Force(const Math::Vector2D& position, const Math::Vector2D& vector, float timeToLive);

    int32_t PushToLua(lua_State* state) override;
    // A copy of the force of the same kind, unbound.
    Core::Object* CreateInstance() override = 0;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // Writes the evaluated force and torque for this step.
    virtual void Evaluate(float dt) = 0;

    // Binds the force to body (or unbinds it with null). The application
    // point is kept in the body's local frame from now on.
    void Initialize(RigidBody* body);
    // Binds without touching the local point: a loaded force already carries
    // the local point it had when it was saved.
    void SetBody(RigidBody* body) { m_body = body; }
    // Advances the force's clock, moves the application point with the body,
    // evaluates, and tells whether the force is still alive.
    bool Update(float dt);

    const Math::Vector2D& GetPosition() const { return m_position; }
    // The local point is not recomputed.
    void SetPosition(const Math::Vector2D& position) { m_position = position; }
    const Math::Vector2D& GetVector() const { return m_vector; }
    RigidBody* GetBody() const { return m_body; }
    const Math::Vector2D& GetLocalPoint() const { return m_localPoint; }
    const Math::Vector2D& GetArm() const { return m_arm; }
    float GetTime() const { return m_time; }
    // 0 or less: the force never expires.
    float GetTimeToLive() const { return m_timeToLive; }
    void SetTimeToLive(float timeToLive) { m_timeToLive = timeToLive; }
    const Math::Vector2D& GetEvaluatedForce() const { return m_evaluatedForce; }
    float GetEvaluatedTorque() const { return m_evaluatedTorque; }

    // Script bindings: arguments from stack index 1, the result count back.
    int32_t LuaInitialize(lua_State* state);
    int32_t LuaEvaluate(lua_State* state);
    int32_t LuaUpdate(lua_State* state);
    int32_t LuaSetPosition(lua_State* state);
    int32_t LuaGetPosition(lua_State* state);
    int32_t LuaGetVector(lua_State* state);
    int32_t LuaGetBody(lua_State* state);
    int32_t LuaGetTime(lua_State* state);
    int32_t LuaSetTimeToLive(lua_State* state);
    int32_t LuaGetTimeToLive(lua_State* state);
    int32_t LuaGetEvaluatedForce(lua_State* state);
    int32_t LuaGetEvaluatedTorque(lua_State* state);

protected:
    // The copy of the fields a kind's copy shares; the copy is unbound.
    void CopyCommonFrom(const Force& source);

    Math::Vector2D m_position;
    Math::Vector2D m_vector;
    RigidBody* m_body;
    Math::Vector2D m_localPoint;
    Math::Vector2D m_arm;
    float m_time;
    float m_timeToLive;
    Math::Vector2D m_evaluatedForce;
    float m_evaluatedTorque;
};

class ConstantForce : public Force {
    CORE_DECLARE_OBJECT(ConstantForce)
public:
    ConstantForce() = default;
    ConstantForce(const Math::Vector2D& vector, float timeToLive) : Force(Math::Vector2D(), vector, timeToLive) {}
    int32_t PushToLua(lua_State* state) override;
    void Evaluate(float dt) override;
};

class GravityForce : public Force {
    CORE_DECLARE_OBJECT(GravityForce)
public:
    // What the class registry makes: (0, -1) and 9.8.
    GravityForce();
    // The direction is normalised; one within 0.0005 of zero length is kept.
    GravityForce(const Math::Vector2D& direction, float magnitude);

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // Writes nothing while unbound.
    void Evaluate(float dt) override;

    const Math::Vector2D& GetDirection() const { return m_direction; }
    float GetMagnitude() const { return m_magnitude; }

private:
    Math::Vector2D m_direction;
    float m_magnitude;
};

class DragForce : public Force {
    CORE_DECLARE_OBJECT(DragForce)
public:
    DragForce() : m_linearCoefficient(0.0f), m_angularCoefficient(0.0f) {}
    DragForce(float linearCoefficient, float angularCoefficient)
        : m_linearCoefficient(linearCoefficient), m_angularCoefficient(angularCoefficient) {}

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // Against the body's velocity (engine units) and its turning in degrees
    // per second; writes nothing while unbound.
    void Evaluate(float dt) override;

    float GetLinearCoefficient() const { return m_linearCoefficient; }
    float GetAngularCoefficient() const { return m_angularCoefficient; }
    void SetLinearCoefficient(float value) { m_linearCoefficient = value; }
    void SetAngularCoefficient(float value) { m_angularCoefficient = value; }

private:
    float m_linearCoefficient;
    float m_angularCoefficient;
};

}  // namespace Physics2D
