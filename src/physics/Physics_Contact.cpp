/*
 * Builds a contact's two solver rows and, after the position pass, measures how deep the bodies
 * still overlap. The order of calls matters. Initialize records how far each body moved since the
 * touch was measured. FillRows shifts the contact point by those moves and stores arms, local
 * points and the normal and friction rows. ComputePenetration maps the stored local points back
 * through the bodies' current matrices. Save and Load use one fixed field order. Load reads into
 * temporaries and changes the contact only once the whole record has been read without failure.
 */
#include "physics/Physics_Contact.h"

#include <cmath>

#include "core/Core_File.h"
#include "math/Math_Matrix3.h"
#include "physics/Physics_ConstraintSolver.h"
#include "physics/Physics_ProgramValues.h"

namespace Physics2D {

Contact::Contact()
    : Joint(JOINT_TYPE_UNSET, ContactRowCount, 0),
      m_reserved1(0),
      m_reserved2(0),
      m_penetration(0.0f),
      m_restitution(0.0f),
      m_friction(0.0f),
      m_builderFlag(0) {}

Contact::Contact(const Math::Vector2D& contactPoint, const Math::Vector2D& normal,
                 const Math::Vector2D& measuredPosition1, const Math::Vector2D& measuredPosition2,
                 float penetration, float restitution, float friction, uint8_t builderFlag)
    : Joint(JOINT_TYPE_CONTACT, ContactRowCount, 1),
      m_contactPoint(contactPoint),
      m_normal(normal),
      m_measuredPosition1(measuredPosition1),
      m_measuredPosition2(measuredPosition2),
      m_reserved1(0),
      m_reserved2(0),
      m_penetration(penetration),
      m_restitution(restitution),
      m_friction(friction),
      m_builderFlag(builderFlag) {
    // The normal is normalised before the tangent is taken from it, so both have the same length.
    // For example, normal (1, 0) gives tangent (0, 1).
    m_normal.Normalize();
    m_tangent = Math::Vector2D(-m_normal.y, m_normal.x);
}

int32_t Contact::PushToLua(lua_State* state) { return Core::PushObject(state, this, "Contact"); }

void Contact::Initialize() {
    // A side without a bound body keeps whatever displacement it already had.
    if (m_body1) m_displacement1 = m_body1->GetPosition() - m_measuredPosition1;
    if (m_body2) m_displacement2 = m_body2->GetPosition() - m_measuredPosition2;
}

void Contact::FillRows() {
    // Without both bodies nothing is written, so the rows keep their previous contents.
    if (!HasBodies()) return;
    const ProgramValues& program = g_programValues;
    const RigidBody& body1 = *m_body1;
    const RigidBody& body2 = *m_body2;

    // Both points start from the one contact point, each shifted by its own body's move. For
    // example, contact (2, 0) with body1 moved by (0.5, 0) gives P1 = (2.5, 0).
    m_movedPoint1 = m_contactPoint + m_displacement1;
    m_movedPoint2 = m_contactPoint + m_displacement2;
    m_r1 = m_movedPoint1 - body1.GetCenterOfMass();
    m_r2 = m_movedPoint2 - body2.GetCenterOfMass();
    // Local points let ComputePenetration follow each body after the solver has moved it.
    m_localPoint1 = body1.GetInverseMatrix().TransformPoint(m_movedPoint1);
    m_localPoint2 = body2.GetInverseMatrix().TransformPoint(m_movedPoint2);

    const Math::Vector2D& n = m_normal;
    const Math::Vector2D& t = m_tangent;
    // Six floats, as the solver stores per row: body1's linear and angular terms, then body2's
    // negated.
    const float normalRow[6] = {n.x, n.y, Cross(m_r1, n), -n.x, -n.y, -Cross(m_r2, n)};

    // The approach speed along the normal, the turning read in degrees as the
    // bodies report it.
    const float w1 = body1.GetAngularVelocity() * DegreesToRadians;
    const float w2 = body2.GetAngularVelocity() * DegreesToRadians;
    // The six products are summed in double and rounded to float once. For example, normal (0, 1),
    // body1 moving (0, -2), body2 at rest and no turning give vn = -2. Restitution 0.5 then gives
    // a bias of 1.
    const double vnSum = static_cast<double>(normalRow[0]) * body1.GetVelocity().x +
                         static_cast<double>(normalRow[1]) * body1.GetVelocity().y +
                         static_cast<double>(normalRow[2]) * w1 + static_cast<double>(normalRow[3]) * body2.GetVelocity().x +
                         static_cast<double>(normalRow[4]) * body2.GetVelocity().y + static_cast<double>(normalRow[5]) * w2;
    const float vn = static_cast<float>(vnSum);
    // In the position pass the bias is the penetration times the inverse step. For example, 0.01
    // at an inverse step of 60 gives 0.6.
    const float normalBias =
        g_positionPass != 0 ? program.simulationInverseStep * m_penetration : -m_restitution * vn;

    const float inf = program.plusInfinity;
    // Lower bound 0 and upper the program's infinity: the normal row can only push the bodies
    // apart.
    WriteRow(0, normalRow, normalBias, 0.0f, 0.0f, inf);
    WriteRow(1, {t.x, t.y, Cross(m_r1, t), -t.x, -t.y, -Cross(m_r2, t)}, 0.0f, 0.0f, -m_friction, m_friction);
    // Row 1 depends on row 0 with |friction| as its coefficient. With friction 0.3 and a normal
    // multiplier of 10, the friction multiplier stays within ±3.
    WriteRowDependency(1, 0, std::fabs(m_friction));
}

float Contact::ComputePenetration() {
    if (!HasBodies()) return 0.0f;
    m_worldPoint1 = m_body1->GetMatrix().TransformPoint(m_localPoint1);
    m_worldPoint2 = m_body2->GetMatrix().TransformPoint(m_localPoint2);
    m_separation = m_worldPoint2 - m_worldPoint1;
    m_separationPair = m_movedPoint2 - m_movedPoint1;
    // If the separation has turned against the one recorded at the last fill, the result is 0. For
    // example, q = (0, 1) and s = (0, -0.2) give a dot product of -0.2, so 0.
    if (m_separationPair.Dot(m_separation) <= 0.0f) return 0.0f;
    // For example, s = (0, 0.3) and n = (0, 1) give a depth of 0.3. Negative depths are clamped to
    // 0.
    const float depth = m_separation.Dot(m_normal);
    return depth < 0.0f ? 0.0f : depth;
}

// Records.

void Contact::Save(Core::File& file) {
    // Record order: the joint's base record, ten vectors, two int32, eight vectors, three floats,
    // one byte. Load relies on this order.
    Joint::Save(file);
    for (const Math::Vector2D* v : {&m_contactPoint, &m_normal, &m_tangent, &m_measuredPosition1, &m_measuredPosition2,
                                    &m_displacement1, &m_displacement2, &m_separationPair, &m_separation, &m_spare})
        Math::WriteVector2D(file, *v);
    // Reserved: written as 0 whatever they hold.
    Core::WriteInt32(file, 0);
    Core::WriteInt32(file, 0);
    for (const Math::Vector2D* v : {&m_localPoint1, &m_localPoint2, &m_movedPoint1, &m_movedPoint2, &m_worldPoint1,
                                    &m_worldPoint2, &m_r1, &m_r2})
        Math::WriteVector2D(file, *v);
    Core::WriteFloat(file, m_penetration);
    Core::WriteFloat(file, m_restitution);
    Core::WriteFloat(file, m_friction);
    Core::WriteByte(file, m_builderFlag);
}

void Contact::Load(Core::File& file) {
    BaseRecord base;
    // A base record that does not read leaves the contact untouched.
    if (!ReadBaseRecord(file, base)) return;
    Math::Vector2D first[10], second[8];
    int32_t reserved1 = 0, reserved2 = 0;
    float penetration = 0.0f, restitution = 0.0f, friction = 0.0f;
    uint8_t builderFlag = 0;
    for (Math::Vector2D& v : first) Math::ReadVector2D(file, v);
    Core::ReadInt32(file, reserved1);
    Core::ReadInt32(file, reserved2);
    for (Math::Vector2D& v : second) Math::ReadVector2D(file, v);
    Core::ReadFloat(file, penetration);
    Core::ReadFloat(file, restitution);
    Core::ReadFloat(file, friction);
    Core::ReadByte(file, builderFlag);
    // Nothing read so far has been applied, so a short or failed stream leaves every field as it
    // was.
    if (file.HasFailed()) return;
    TakeBaseRecord(base);
    Math::Vector2D* firstFields[] = {&m_contactPoint,  &m_normal,        &m_tangent,
                                     &m_measuredPosition1, &m_measuredPosition2, &m_displacement1,
                                     &m_displacement2, &m_separationPair, &m_separation,
                                     &m_spare};
    // This list must match Save's first vector list entry by entry.
    for (int i = 0; i < 10; ++i) *firstFields[i] = first[i];
    // The reserved values are kept as read, though Save always writes 0.
    m_reserved1 = reserved1;
    m_reserved2 = reserved2;
    Math::Vector2D* secondFields[] = {&m_localPoint1, &m_localPoint2, &m_movedPoint1, &m_movedPoint2,
                                      &m_worldPoint1, &m_worldPoint2, &m_r1,          &m_r2};
    for (int i = 0; i < 8; ++i) *secondFields[i] = second[i];
    m_penetration = penetration;
    m_restitution = restitution;
    m_friction = friction;
    m_builderFlag = builderFlag;
}

CORE_IMPLEMENT_OBJECT(Contact, "Physics2D::Contact")

}  // namespace Physics2D
