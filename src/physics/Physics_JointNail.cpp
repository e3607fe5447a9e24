/*
 * Pins an anchor on each body to the other with two rows: one along an axis fixed in body 1, which
 * can be softened into a spring, and one across it. A third, one-sided row bounds the angle from
 * rest when it nears ±angleLimit. Initialize turns the world anchors and axis into local ones.
 * UpdateRowCount must run before FillRows, because both use the same test and WriteRow drops the
 * limit row unless the count was raised. The file also sets the script names of JointHinge and
 * JointSpring.
 */
#include "physics/Physics_JointNail.h"

#include <cmath>

#include "core/Core_File.h"
#include "physics/Physics_ProgramValues.h"

namespace Physics2D {

namespace {

// Within this many degrees of the limit the limit row joins, so the row is
// in place before the bodies cross it.
constexpr float kLimitMargin = 0.01f;

}  // namespace

// Stiffness and damping start at 0, which keeps the axis row rigid.
JointNail::JointNail()
    : Joint(JOINT_TYPE_UNSET, NailRowCount, 0),
      m_stiffness(0.0f),
      m_damping(0.0f),
      m_angleLimit(0.0f),
      m_referenceAngle(0.0f) {}

// Only stores world values; Initialize must run once the bodies are set to turn them into local
// ones.
JointNail::JointNail(const Math::Vector2D& worldAnchor1, const Math::Vector2D& worldAnchor2,
                     const Math::Vector2D& worldAxis, float angleLimit, float errorFactor)
    : JointNail() {
    m_worldAnchor1 = worldAnchor1;
    m_worldAnchor2 = worldAnchor2;
    m_worldAxis = worldAxis;
    m_angleLimit = angleLimit;
    m_errorFactor = errorFactor;
}

int32_t JointNail::PushToLua(lua_State* state) { return Core::PushObject(state, this, "JointNail"); }
// JointHinge and JointSpring push under their own names.
int32_t JointHinge::PushToLua(lua_State* state) { return Core::PushObject(state, this, "JointHinge"); }
int32_t JointSpring::PushToLua(lua_State* state) { return Core::PushObject(state, this, "JointSpring"); }

void JointNail::SetWorldAnchors(const Math::Vector2D& anchor1, const Math::Vector2D& anchor2) {
    m_worldAnchor1 = anchor1;
    m_worldAnchor2 = anchor2;
}

void JointNail::SetSpring(float stiffness, float damping) {
    m_stiffness = stiffness;
    m_damping = damping;
}

void JointNail::Initialize() {
    if (!HasBodies()) return;
    const RigidBody& body1 = *m_body1;
    const RigidBody& body2 = *m_body2;
    // When one body is static, the given axis is kept as it is rather than carried into body 1's
    // frame.
    m_localAxis = TouchesStaticBody() ? m_worldAxis
                                      : body1.GetInverseMatrix().TransformPointRowTranslation(m_worldAxis);
    m_localAxis.Normalize();
    // The anchors use the full inverse transform, translation included, so each one is a point in
    // its own body's frame.
    m_anchor1 = body1.GetInverseMatrix().TransformPoint(m_worldAnchor1);
    m_anchor2 = body2.GetInverseMatrix().TransformPoint(m_worldAnchor2);
    m_referenceAngle = static_cast<float>(RelativeAngleDegrees(body1, body2));
}

float JointNail::AngleFromRest() const {
    const float relative = static_cast<float>(RelativeAngleDegrees(*m_body1, *m_body2));
    // fmod keeps the sign of its first argument. For example, 370 gives 10 and -370 gives -10,
    // while 350 stays 350.
    return std::fmod(relative - m_referenceAngle, 360.0f);
}

void JointNail::UpdateRowCount() {
    m_rowCount = m_baseRowCount;
    if (!HasBodies()) return;
    const float theta = AngleFromRest();
    // A NaN angle compares false both ways and counts as inside the limit.
    if (theta < kLimitMargin - m_angleLimit || theta > m_angleLimit - kLimitMargin) m_rowCount = m_baseRowCount + 1;
}

void JointNail::FillRows() {
    if (!HasBodies()) return;
    const ProgramValues& program = g_programValues;
    const RigidBody& body1 = *m_body1;
    const RigidBody& body2 = *m_body2;

    const Math::Vector2D a =
        TouchesStaticBody() ? m_localAxis : body1.GetRotationMatrix().TransformPointRowTranslation(m_localAxis);
    m_worldAxis = a;
    m_axis = a;
    // The axis turned 90 degrees anticlockwise.
    const Math::Vector2D p(-a.y, a.x);
    m_perpendicular = p;

    m_worldAnchor1 = body1.GetMatrix().TransformPoint(m_anchor1);
    m_worldAnchor2 = body2.GetMatrix().TransformPoint(m_anchor2);
    // The lever arms from each centre of mass to its anchor feed the angular Jacobian terms
    // through Cross.
    const Math::Vector2D r1 = m_worldAnchor1 - body1.GetCenterOfMass();
    const Math::Vector2D r2 = m_worldAnchor2 - body2.GetCenterOfMass();
    m_work1 = r1;
    m_work2 = r2;

    const float theta = AngleFromRest();
    enum { NoLimit, LowerLimit, UpperLimit } limit = NoLimit;
    float limitError = 0.0f;
    if (theta < kLimitMargin - m_angleLimit) {
        limit = LowerLimit;
        // For example, with a limit of 30, theta -31 gives an error of -1 on the lower side, and
        // theta 31 gives +1 on the upper side.
        limitError = theta + m_angleLimit;
    } else if (theta > m_angleLimit - kLimitMargin) {
        limit = UpperLimit;
        limitError = theta - m_angleLimit;
    }

    const float k = program.simulationInverseStep * m_errorFactor;
    float axisBiasFactor = k;
    float axisSoftness = 0.0f;
    if (m_stiffness != 0.0f) {
        const float h = program.simulationStep * m_stiffness;
        // For example, a step of 1/60 and stiffness 600 give h = 10. With damping 10, the bias
        // factor is 60 * 10 / 20 = 30 and the softness is 0.05.
        axisBiasFactor = program.simulationInverseStep * h / (h + m_damping);
        axisSoftness = 1.0f / (h + m_damping);
    }

    const Math::Vector2D d = m_worldAnchor2 - m_worldAnchor1;
    // m_work1 ends each fill holding the anchor gap rather than r1.
    m_work1 = d;
    const float inf = program.plusInfinity;
    WriteRow(0, {a.x, a.y, Cross(r1, a), -a.x, -a.y, -Cross(r2, a)}, axisBiasFactor * d.Dot(a), axisSoftness, -inf,
             inf);
    WriteRow(1, {p.x, p.y, Cross(r1, p), -p.x, -p.y, -Cross(r2, p)}, k * d.Dot(p), 0.0f, -inf, inf);
    if (limit != NoLimit)
        WriteRow(2, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f}, k * limitError * DegreesToRadians, 0.0f,
                 limit == LowerLimit ? -inf : 0.0f, limit == LowerLimit ? 0.0f : inf);
}

void JointNail::Save(Core::File& file) {
    Joint::Save(file);
    // The order is axes, then spring and limit, then the six points and the angle, and Load reads
    // it in that same order.
    for (const Math::Vector2D* v : {&m_axis, &m_perpendicular, &m_localAxis, &m_worldAxis}) Math::WriteVector2D(file, *v);
    Core::WriteFloat(file, m_stiffness);
    Core::WriteFloat(file, m_damping);
    Core::WriteFloat(file, m_angleLimit);
    for (const Math::Vector2D* v : {&m_anchor1, &m_anchor2, &m_worldAnchor1, &m_worldAnchor2, &m_work1, &m_work2})
        Math::WriteVector2D(file, *v);
    Core::WriteFloat(file, m_referenceAngle);
}

void JointNail::Load(Core::File& file) {
    BaseRecord base;
    if (!ReadBaseRecord(file, base)) return;
    Math::Vector2D axes[4], points[6];
    float stiffness = 0.0f, damping = 0.0f, angleLimit = 0.0f, referenceAngle = 0.0f;
    for (Math::Vector2D& v : axes) Math::ReadVector2D(file, v);
    Core::ReadFloat(file, stiffness);
    Core::ReadFloat(file, damping);
    Core::ReadFloat(file, angleLimit);
    for (Math::Vector2D& v : points) Math::ReadVector2D(file, v);
    Core::ReadFloat(file, referenceAngle);
    // Nothing is taken unless every field was read.
    if (file.HasFailed()) return;
    TakeBaseRecord(base);
    m_axis = axes[0];
    m_perpendicular = axes[1];
    m_localAxis = axes[2];
    m_worldAxis = axes[3];
    m_stiffness = stiffness;
    m_damping = damping;
    m_angleLimit = angleLimit;
    m_anchor1 = points[0];
    m_anchor2 = points[1];
    m_worldAnchor1 = points[2];
    m_worldAnchor2 = points[3];
    m_work1 = points[4];
    m_work2 = points[5];
    m_referenceAngle = referenceAngle;
}

CORE_IMPLEMENT_OBJECT(JointNail, "Physics2D::JointNail")
CORE_IMPLEMENT_OBJECT(JointHinge, "Physics2D::JointHinge")
CORE_IMPLEMENT_OBJECT(JointSpring, "Physics2D::JointSpring")

}  // namespace Physics2D
