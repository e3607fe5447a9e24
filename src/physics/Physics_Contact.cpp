#include "physics/Physics_Contact.h"

#include "math/Math_Matrix3.h"

namespace Physics2D {

Contact::Contact() : m_penetration(0.0f), m_restitution(0.0f), m_friction(0.0f), m_builderFlag(0) {}

Contact::Contact(const Math::Vector2D& contactPoint, const Math::Vector2D& normal,
                 const Math::Vector2D& measuredPosition1, const Math::Vector2D& measuredPosition2,
                 float penetration, float restitution, float friction, uint8_t builderFlag)
    : m_contactPoint(contactPoint),
      m_normal(normal),
      m_measuredPosition1(measuredPosition1),
      m_measuredPosition2(measuredPosition2),
      m_penetration(penetration),
      m_restitution(restitution),
      m_friction(friction),
      m_builderFlag(builderFlag) {
    m_normal.Normalize();
    m_tangent = Math::Vector2D(-m_normal.y, m_normal.x);
    m_typeCode = TypeCode;
    m_baseRowCount = ContactRowCount;
    m_flag = 1;
}

int32_t Contact::PushToLua(lua_State* state) { return Core::PushObject(state, this, "Contact"); }

void Contact::Initialize() {
    if (m_body1) m_displacement1 = m_body1->GetPosition() - m_measuredPosition1;
    if (m_body2) m_displacement2 = m_body2->GetPosition() - m_measuredPosition2;
}

float Contact::ComputePenetration() {
    if (!m_body1 || !m_body2) return 0.0f;
    m_worldPoint1 = m_body1->GetMatrix().TransformPoint(m_localPoint1);
    m_worldPoint2 = m_body2->GetMatrix().TransformPoint(m_localPoint2);
    m_separation = m_worldPoint2 - m_worldPoint1;
    m_separationPair = m_movedPoint2 - m_movedPoint1;
    if (m_separationPair.Dot(m_separation) <= 0.0f) return 0.0f;
    const float depth = m_separation.Dot(m_normal);
    return depth < 0.0f ? 0.0f : depth;
}

}  // namespace Physics2D
