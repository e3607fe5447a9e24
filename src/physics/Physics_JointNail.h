#pragma once
// Pins a point of one body to a point of another: one row along an axis
// (rigid, or a damped spring when the joint has a stiffness) and one across
// it, plus a third row that holds the relative angle once it reaches the
// angle limit. The hinge and the spring are the same joint under their own
// names, so scripts and saved files can tell them apart.

#include "math/Math_Vector2D.h"
#include "physics/Physics_Joint.h"

namespace Physics2D {

class JointNail : public Joint {
    CORE_DECLARE_OBJECT(JointNail)
public:
    static constexpr int32_t NailRowCount = 2;

    // All zero: a rigid pin with angle limit 0 and no error correction.
    JointNail();
    // Anchors and axis in world coordinates, taken in the bodies' frames when
    // the joint is added; the angle limit in degrees.
    JointNail(const Math::Vector2D& worldAnchor1, const Math::Vector2D& worldAnchor2, const Math::Vector2D& worldAxis,
              float angleLimit, float errorFactor);

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;

    void Initialize() override;
    // Two rows, three while the relative angle is at or beyond the limit.
    void UpdateRowCount() override;
    void FillRows() override;
    int32_t GetKindRowCount() const override { return NailRowCount; }
    int32_t GetKindMaximumRowCount() const override { return NailRowCount + 1; }

    // Inputs of Initialize: they take effect when the joint is added.
    void SetWorldAnchors(const Math::Vector2D& anchor1, const Math::Vector2D& anchor2);
    void SetWorldAxis(const Math::Vector2D& axis) { m_worldAxis = axis; }
    // 0 makes the axis row rigid; otherwise it is a spring with this damping.
    void SetSpring(float stiffness, float damping);
    void SetAngleLimit(float degrees) { m_angleLimit = degrees; }

    float GetStiffness() const { return m_stiffness; }
    float GetDamping() const { return m_damping; }
    float GetAngleLimit() const { return m_angleLimit; }
    float GetReferenceAngle() const { return m_referenceAngle; }
    const Math::Vector2D& GetWorldAxis() const { return m_worldAxis; }
    const Math::Vector2D& GetLocalAxis() const { return m_localAxis; }
    const Math::Vector2D& GetWorldAnchor1() const { return m_worldAnchor1; }
    const Math::Vector2D& GetWorldAnchor2() const { return m_worldAnchor2; }
    const Math::Vector2D& GetLocalAnchor1() const { return m_anchor1; }
    const Math::Vector2D& GetLocalAnchor2() const { return m_anchor2; }

private:
    // The relative angle less the rest angle, wrapped into (-360, 360).
    float AngleFromRest() const;

    Math::Vector2D m_axis;           // a, this fill's axis
    Math::Vector2D m_perpendicular;  // p
    Math::Vector2D m_localAxis;      // in body 1's frame, unit length after Initialize
    Math::Vector2D m_worldAxis;
    float m_stiffness;
    float m_damping;
    float m_angleLimit;
    Math::Vector2D m_anchor1;  // in body 1's frame
    Math::Vector2D m_anchor2;  // in body 2's frame
    Math::Vector2D m_worldAnchor1;
    Math::Vector2D m_worldAnchor2;
    Math::Vector2D m_work1;  // r1 during a fill, A2 - A1 after it
    Math::Vector2D m_work2;  // r2
    float m_referenceAngle;
};

class JointHinge : public JointNail {
    CORE_DECLARE_OBJECT(JointHinge)
public:
    using JointNail::JointNail;
    int32_t PushToLua(lua_State* state) override;
};

class JointSpring : public JointNail {
    CORE_DECLARE_OBJECT(JointSpring)
public:
    using JointNail::JointNail;
    int32_t PushToLua(lua_State* state) override;
};

}  // namespace Physics2D
