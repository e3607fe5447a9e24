/*
 * A one-row joint whose Jacobian uses only the two angular terms, +1 for body 1 and -1 for body 2.
 * The row's bias is the target velocity and its multiplier is bounded by ±maximum torque. Load
 * reads the base record and both floats before taking any of them.
 */
#include "physics/Physics_JointAngularMotor.h"

#include "core/Core_File.h"

namespace Physics2D {

JointAngularMotor::JointAngularMotor() : JointAngularMotor(0.0f, 0.0f) {}

JointAngularMotor::JointAngularMotor(float targetVelocity, float maximumTorque)
    : Joint(JOINT_TYPE_UNSET, MotorRowCount, 0), m_targetVelocity(targetVelocity), m_maximumTorque(maximumTorque) {}

int32_t JointAngularMotor::PushToLua(lua_State* state) { return Core::PushObject(state, this, "JointAngularMotor"); }

void JointAngularMotor::FillRows() {
    // Softness is 0. With a maximum torque of 0 both bounds are 0, so the row can apply nothing.
    WriteRow(0, {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f}, m_targetVelocity, 0.0f, -m_maximumTorque, m_maximumTorque);
}

void JointAngularMotor::Save(Core::File& file) {
    Joint::Save(file);
    Core::WriteFloat(file, m_targetVelocity);
    Core::WriteFloat(file, m_maximumTorque);
}

void JointAngularMotor::Load(Core::File& file) {
    BaseRecord base;
    if (!ReadBaseRecord(file, base)) return;
    float target = 0.0f, torque = 0.0f;
    Core::ReadFloat(file, target);
    Core::ReadFloat(file, torque);
    // Any short read leaves the motor unchanged, because nothing is taken until every field is in.
    if (file.HasFailed()) return;
    TakeBaseRecord(base);
    m_targetVelocity = target;
    m_maximumTorque = torque;
}

CORE_IMPLEMENT_OBJECT(JointAngularMotor, "Physics2D::JointAngularMotor")

}  // namespace Physics2D
