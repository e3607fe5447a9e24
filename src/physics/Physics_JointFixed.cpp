/*
 * Welds two bodies with three rows: the x and y of the centre offset, and the angle. Initialize
 * records the offset in body 1's frame and the reference angle. Each step, FillRows rotates the
 * offset back by body 1's current rotation and biases each row by its error times inverse step
 * times the error factor. All bounds are infinite, so each row is an equality. Load reads
 * everything before committing.
 */
#include "physics/Physics_JointFixed.h"

#include <algorithm>

#include "core/Core_File.h"
#include "physics/Physics_ProgramValues.h"

namespace Physics2D {

JointFixed::JointFixed(float stiffness) : Joint(JOINT_TYPE_FIXED, FixedRowCount, 0), m_referenceAngle(0.0f) {
    // For example, a stiffness of 1.5 becomes 1 and a stiffness of -0.2 becomes 0.
    m_errorFactor = std::clamp(stiffness, 0.0f, 1.0f);
}

int32_t JointFixed::PushToLua(lua_State* state) { return Core::PushObject(state, this, "JointFixed"); }

void JointFixed::Initialize() {
    // Without both bodies nothing is recorded, so the offset and the angle keep their previous
    // values.
    if (!HasBodies()) return;
    m_centreDifference = m_body2->GetCenterOfMass() - m_body1->GetCenterOfMass();
    m_centreOffset = m_body1->GetInverseMatrix().TransformPointRowTranslation(m_centreDifference);
    m_referenceAngle = static_cast<float>(RelativeAngleDegrees(*m_body1, *m_body2));
}

void JointFixed::FillRows() {
    if (!HasBodies()) return;
    const ProgramValues& program = g_programValues;
    const RigidBody& body1 = *m_body1;
    const RigidBody& body2 = *m_body2;

    const Math::Vector2D o = body1.GetRotationMatrix().TransformPointRowTranslation(m_centreOffset);
    // For example, an inverse step of 60 and an error factor of 0.7 give k = 42, which corrects
    // 70% of the error per step.
    const float k = program.simulationInverseStep * m_errorFactor;
    m_centreDifference = body2.GetCenterOfMass() - body1.GetCenterOfMass();
    // Current difference minus expected offset; this is zero while the weld holds.
    m_work = m_centreDifference - o;
    // The angle error is not wrapped: a full turn is an error of 360.
    const float angleError = static_cast<float>(RelativeAngleDegrees(body1, body2)) - m_referenceAngle;

    const float inf = program.plusInfinity;
    WriteRow(0, {1.0f, 0.0f, 0.0f, -1.0f, 0.0f, -o.y}, k * m_work.x, 0.0f, -inf, inf);
    WriteRow(1, {0.0f, 1.0f, 0.0f, 0.0f, -1.0f, o.x}, k * m_work.y, 0.0f, -inf, inf);
    // The angle error is in degrees and is converted to radians here so it matches the angular
    // velocity terms.
    WriteRow(2, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f}, k * angleError * DegreesToRadians, 0.0f, -inf, inf);
}

void JointFixed::Save(Core::File& file) {
    Joint::Save(file);
    // The order is offset, difference, work and then the angle, and Load reads it in that same
    // order.
    for (const Math::Vector2D* v : {&m_centreOffset, &m_centreDifference, &m_work}) Math::WriteVector2D(file, *v);
    Core::WriteFloat(file, m_referenceAngle);
}

void JointFixed::Load(Core::File& file) {
    BaseRecord base;
    if (!ReadBaseRecord(file, base)) return;
    Math::Vector2D v[3];
    float referenceAngle = 0.0f;
    for (Math::Vector2D& each : v) Math::ReadVector2D(file, each);
    Core::ReadFloat(file, referenceAngle);
    // A short read leaves the joint unchanged.
    if (file.HasFailed()) return;
    TakeBaseRecord(base);
    m_centreOffset = v[0];
    m_centreDifference = v[1];
    m_work = v[2];
    m_referenceAngle = referenceAngle;
}

CORE_IMPLEMENT_OBJECT(JointFixed, "Physics2D::JointFixed")

}  // namespace Physics2D
