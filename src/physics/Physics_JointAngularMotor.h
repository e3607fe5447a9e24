#pragma once
// Drives the relative turning of two bodies towards a target angular
// velocity with a bounded torque.

#include "physics/Physics_Joint.h"

namespace Physics2D {

class JointAngularMotor : public Joint {
    CORE_DECLARE_OBJECT(JointAngularMotor)
public:
    static constexpr int32_t MotorRowCount = 1;

    JointAngularMotor();
    // The target in radians per second of body 1 relative to body 2.
    JointAngularMotor(float targetVelocity, float maximumTorque);

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;

    void FillRows() override;
    int32_t GetKindRowCount() const override { return MotorRowCount; }

    void SetTargetVelocity(float target) { m_targetVelocity = target; }
    void SetMaximumTorque(float torque) { m_maximumTorque = torque; }
    float GetTargetVelocity() const { return m_targetVelocity; }
    float GetMaximumTorque() const { return m_maximumTorque; }

private:
    float m_targetVelocity;
    float m_maximumTorque;
};

}  // namespace Physics2D
