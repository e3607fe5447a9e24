#pragma once
// Two touching bodies held apart: the constraint the game's contact builder
// makes for each touching pair after a collision pass. It remembers where
// both bodies stood when the touch was measured, so the engine can tell how
// far they moved since and how deep they still overlap after a correction.

#include "math/Math_Vector2D.h"
#include "physics/Physics_Joint.h"

namespace Physics2D {

class Contact : public Joint {
    CORE_DECLARE_OBJECT(Contact)
public:
    // Rows of a contact: the normal row and the friction row.
    static constexpr int32_t ContactRowCount = 2;

    // Zero vectors and type code 0: what loading fills.
    Contact();
    // The normal is normalised and the tangent is the normal turned a
    // quarter to the left.
    Contact(const Math::Vector2D& contactPoint, const Math::Vector2D& normal, const Math::Vector2D& measuredPosition1,
            const Math::Vector2D& measuredPosition2, float penetration, float restitution, float friction,
            uint8_t builderFlag);

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    // Reads what Save wrote; a record that is not whole, or whose row counts
    // are not a contact's, fails the stream and leaves the contact as it was.
    void Load(Core::File& file) override;

    // How far each body moved since the touch was measured.
    void Initialize() override;
    // The normal row, kept in [0, INF], and the friction row, bounded by
    // |friction| times the normal row's multiplier. The normal row's bias
    // pushes the overlap out in the position pass and restores the
    // restitution's share of the approach speed otherwise.
    void FillRows() override;
    int32_t GetKindRowCount() const override { return ContactRowCount; }
    // The overlap left along the normal after the position pass, from the
    // points the last fill recorded; 0 when the bodies separated.
    float ComputePenetration();

    const Math::Vector2D& GetContactPoint() const { return m_contactPoint; }
    const Math::Vector2D& GetNormal() const { return m_normal; }
    const Math::Vector2D& GetTangent() const { return m_tangent; }
    const Math::Vector2D& GetMeasuredPosition1() const { return m_measuredPosition1; }
    const Math::Vector2D& GetMeasuredPosition2() const { return m_measuredPosition2; }
    void SetMeasuredPosition1(const Math::Vector2D& position) { m_measuredPosition1 = position; }
    void SetMeasuredPosition2(const Math::Vector2D& position) { m_measuredPosition2 = position; }
    const Math::Vector2D& GetDisplacement1() const { return m_displacement1; }
    const Math::Vector2D& GetDisplacement2() const { return m_displacement2; }
    float GetPenetration() const { return m_penetration; }
    void SetPenetration(float penetration) { m_penetration = penetration; }
    float GetRestitution() const { return m_restitution; }
    float GetFriction() const { return m_friction; }
    uint8_t GetBuilderFlag() const { return m_builderFlag; }
    const Math::Vector2D& GetLocalPoint1() const { return m_localPoint1; }
    const Math::Vector2D& GetLocalPoint2() const { return m_localPoint2; }

protected:
    Math::Vector2D m_contactPoint;
    Math::Vector2D m_normal;
    Math::Vector2D m_tangent;
    Math::Vector2D m_measuredPosition1;
    Math::Vector2D m_measuredPosition2;
    Math::Vector2D m_displacement1;
    Math::Vector2D m_displacement2;
    Math::Vector2D m_separationPair;  // q: P2 - P1 at the last refresh
    Math::Vector2D m_separation;      // s: W2 - W1 at the last refresh
    Math::Vector2D m_spare;
    int32_t m_reserved1;
    int32_t m_reserved2;
    Math::Vector2D m_localPoint1;
    Math::Vector2D m_localPoint2;
    Math::Vector2D m_movedPoint1;  // P1, written by the fill
    Math::Vector2D m_movedPoint2;  // P2
    Math::Vector2D m_worldPoint1;  // W1
    Math::Vector2D m_worldPoint2;  // W2
    Math::Vector2D m_r1;           // P1 - C1 at the last fill
    Math::Vector2D m_r2;           // P2 - C2
    float m_penetration;
    float m_restitution;
    float m_friction;
    uint8_t m_builderFlag;
};

}  // namespace Physics2D
