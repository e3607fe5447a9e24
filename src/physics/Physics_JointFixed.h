#pragma once
// Welds two bodies: their centres keep the offset and their angle the
// difference they had when the joint was added, each error corrected by the
// joint's stiffness per step.

#include "math/Math_Vector2D.h"
#include "physics/Physics_Joint.h"

namespace Physics2D {

class JointFixed : public Joint {
    CORE_DECLARE_OBJECT(JointFixed)
public:
    static constexpr int32_t FixedRowCount = 3;
    // The stiffness of a joint made by class name.
    static constexpr float DefaultStiffness = 0.7f;

    JointFixed() : JointFixed(DefaultStiffness) {}
    // The stiffness, clamped to [0, 1], is the error factor.
    explicit JointFixed(float stiffness);

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;

    void Initialize() override;
    void FillRows() override;
    int32_t GetKindRowCount() const override { return FixedRowCount; }

    const Math::Vector2D& GetCentreOffset() const { return m_centreOffset; }
    float GetReferenceAngle() const { return m_referenceAngle; }

private:
    Math::Vector2D m_centreOffset;      // C2 - C1 in body 1's frame
    Math::Vector2D m_centreDifference;  // C2 - C1
    Math::Vector2D m_work;              // the rotated offset, then the error vector
    float m_referenceAngle;
};

}  // namespace Physics2D
