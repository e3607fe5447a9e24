#pragma once
// Mass, moment of inertia and centre of mass of a rigid body, with the
// inverses the integration and the constraint rows use. A zero mass or
// inertia has a zero inverse: such a body is not moved (or turned) by forces.

#include <cstdint>

#include "math/Math_Vector2D.h"

struct lua_State;

namespace Physics2D {

class MassProperties {
public:
    MassProperties() = default;
    MassProperties(float mass, float inertia, const Math::Vector2D& centreOfMass);
    // Takes mass, inertia and centre; the inverses are derived again, so a
    // copy never carries inverses that were set by hand.
    MassProperties(const MassProperties& other);
    MassProperties& operator=(const MassProperties& other);

    // All five values as they are, inverses included: what a body's mass
    // properties setter and getter exchange.
    void CopyValuesFrom(const MassProperties& other);

    void SetMass(float mass);
    void SetInertia(float inertia);
    void SetCenterOfMass(const Math::Vector2D& centre) { m_centreOfMass = centre; }
    // The raw inverses, for records that carry them.
    void SetInverseMass(float inverseMass) { m_inverseMass = inverseMass; }
    void SetInverseInertia(float inverseInertia) { m_inverseInertia = inverseInertia; }

    float GetMass() const { return m_mass; }
    float GetInverseMass() const { return m_inverseMass; }
    float GetInertia() const { return m_inertia; }
    float GetInverseInertia() const { return m_inverseInertia; }
    const Math::Vector2D& GetCenterOfMass() const { return m_centreOfMass; }

    // Script bindings: arguments from stack index 1, the result count back.
    int32_t LuaSetMass(lua_State* state);
    int32_t LuaGetMass(lua_State* state);
    int32_t LuaGetInverseMass(lua_State* state);
    int32_t LuaSetInertia(lua_State* state);
    int32_t LuaGetInertia(lua_State* state);
    int32_t LuaGetInverseInertia(lua_State* state);
    int32_t LuaSetCenterOfMass(lua_State* state);
    int32_t LuaGetCenterOfMass(lua_State* state);

private:
    float m_mass = 0.0f;
    float m_inverseMass = 0.0f;
    float m_inertia = 0.0f;
    float m_inverseInertia = 0.0f;
    Math::Vector2D m_centreOfMass;
};

}  // namespace Physics2D
