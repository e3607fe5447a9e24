/*
 * Builds the two rows of a slider joint from state captured when the joint is added. Initialize
 * stores the axis and the centre-to-centre offset in body 1's frame, plus the relative angle at
 * that moment. Each FillRows call measures the current drift from that rest state and writes it
 * into the solver rows. Save and Load carry the base joint record followed by the five vectors and
 * the angle. Load commits nothing unless the whole record reads.
 */
#include "physics/Physics_JointSlider.h"

#include "core/Core_File.h"
#include "physics/Physics_ProgramValues.h"

namespace Physics2D {

JointSlider::JointSlider() : Joint(JOINT_TYPE_UNSET, SliderRowCount, 0), m_referenceAngle(0.0f) {}

// Delegates to the default constructor, so the reference angle starts at 0 until Initialize
// measures it.
JointSlider::JointSlider(const Math::Vector2D& worldAxis, float errorFactor) : JointSlider() {
    m_worldAxis = worldAxis;
    m_errorFactor = errorFactor;
}

int32_t JointSlider::PushToLua(lua_State* state) { return Core::PushObject(state, this, "JointSlider"); }

// Does nothing until both bodies are set; the engine calls it from AddJoint after refreshing both
// bodies' transforms, so the inverse matrix here is current.
void JointSlider::Initialize() {
    if (!HasBodies()) return;
    const Math::Matrix3& inverse1 = m_body1->GetInverseMatrix();
    // The normalized local axis is what FillRows rotates back into the world each step, so the
    // axis turns with body 1.
    m_localAxis = inverse1.TransformPointRowTranslation(m_worldAxis);
    m_localAxis.Normalize();
    m_centreDifference = m_body2->GetCenterOfMass() - m_body1->GetCenterOfMass();
    // The rest offset is taken in body 1's frame; FillRows rotates it by body 1's current rotation
    // and compares the result with the real centre difference.
    m_centreOffset = inverse1.TransformPointRowTranslation(m_centreDifference);
    // The rest angle; FillRows subtracts it, so the joint holds whatever angle the bodies had when
    // it was added.
    m_referenceAngle = static_cast<float>(RelativeAngleDegrees(*m_body1, *m_body2));
}

void JointSlider::FillRows() {
    // Without both bodies no row is written, and the rows bound for this fill keep what they held.
    if (!HasBodies()) return;
    const ProgramValues& program = g_programValues;
    const RigidBody& body1 = *m_body1;
    const RigidBody& body2 = *m_body2;

    // The reference point is the midpoint of the two centres, so both bodies
    // get the same angular entry.
    m_centreDifference = (body2.GetCenterOfMass() - body1.GetCenterOfMass()) * 0.5f;
    const Math::Vector2D h = m_centreDifference;
    // The stored axis turned by body 1's current rotation; n is that axis turned by a quarter
    // turn, the one direction the slider resists.
    const Math::Vector2D u = body1.GetRotationMatrix().TransformPointRowTranslation(m_localAxis);
    const Math::Vector2D n(-u.y, u.x);
    m_worldAxis = n;

    // Bias gain: the error factor per step. With inverse step 60 and factor 0.1, k is 6, so an
    // angle error of 90 degrees gives a row-0 bias of 6 × π/2 ≈ 9.42.
    const float k = program.simulationInverseStep * m_errorFactor;
    const Math::Vector2D d = body2.GetCenterOfMass() - body1.GetCenterOfMass();
    // The angle error is not wrapped: a full turn is an error of 360.
    const float angleError = static_cast<float>(RelativeAngleDegrees(body1, body2)) - m_referenceAngle;
    // The drift of body 2's centre from where the rest offset, turned with body 1, puts it; only
    // its component across the axis feeds row 1.
    m_errorVector = d - body1.GetRotationMatrix().TransformPointRowTranslation(m_centreOffset);
    // Overwrites the half difference used for h with the full difference, which is what Save
    // writes.
    m_centreDifference = d;

    const float inf = program.plusInfinity;
    // Angle row: only the two angular entries are non-zero, with opposite signs, so it constrains
    // the difference of the bodies' turning.
    WriteRow(0, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f}, k * angleError * DegreesToRadians, 0.0f, -inf, inf);
    const float hn = Cross(h, n);
    // Because h is measured from the midpoint of the two centres, the same cross product serves as
    // the angular entry for both bodies.
    WriteRow(1, {n.x, n.y, hn, -n.x, -n.y, hn}, k * n.Dot(m_errorVector), 0.0f, -inf, inf);
}

// The base record comes first, then the five vectors in a fixed order; Load reads them back in
// exactly this order.
void JointSlider::Save(Core::File& file) {
    Joint::Save(file);
    for (const Math::Vector2D* v : {&m_localAxis, &m_worldAxis, &m_centreOffset, &m_centreDifference, &m_errorVector})
        Math::WriteVector2D(file, *v);
    Core::WriteFloat(file, m_referenceAngle);
}

void JointSlider::Load(Core::File& file) {
    BaseRecord base;
    // A failed base record leaves the joint as it was.
    if (!ReadBaseRecord(file, base)) return;
    Math::Vector2D v[5];
    float referenceAngle = 0.0f;
    for (Math::Vector2D& each : v) Math::ReadVector2D(file, each);
    Core::ReadFloat(file, referenceAngle);
    // Nothing is committed until every value has read, so a truncated record changes neither the
    // base nor the slider fields.
    if (file.HasFailed()) return;
    TakeBaseRecord(base);
    m_localAxis = v[0];
    m_worldAxis = v[1];
    m_centreOffset = v[2];
    m_centreDifference = v[3];
    m_errorVector = v[4];
    m_referenceAngle = referenceAngle;
}

CORE_IMPLEMENT_OBJECT(JointSlider, "Physics2D::JointSlider")

}  // namespace Physics2D
