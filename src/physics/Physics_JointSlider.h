#pragma once
// Lets two bodies slide along an axis fixed in body 1 while keeping their
// relative angle: one row for the angle, one across the axis.

#include "math/Math_Vector2D.h"
#include "physics/Physics_Joint.h"

namespace Physics2D {

class JointSlider : public Joint {
    CORE_DECLARE_OBJECT(JointSlider)
public:
    static constexpr int32_t SliderRowCount = 2;

    JointSlider();
    // The axis in world coordinates, taken in body 1's frame when the joint
    // is added.
    JointSlider(const Math::Vector2D& worldAxis, float errorFactor);

    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;

    void Initialize() override;
    void FillRows() override;
    int32_t GetKindRowCount() const override { return SliderRowCount; }

    // Input of Initialize: takes effect when the joint is added.
    void SetWorldAxis(const Math::Vector2D& axis) { m_worldAxis = axis; }
    const Math::Vector2D& GetWorldAxis() const { return m_worldAxis; }
    const Math::Vector2D& GetLocalAxis() const { return m_localAxis; }
    const Math::Vector2D& GetCentreOffset() const { return m_centreOffset; }
    float GetReferenceAngle() const { return m_referenceAngle; }

private:
    Math::Vector2D m_localAxis;         // in body 1's frame, unit length after Initialize
    Math::Vector2D m_worldAxis;         // the fill stores the current perpendicular here
    Math::Vector2D m_centreOffset;      // C2 - C1 in body 1's frame
    Math::Vector2D m_centreDifference;  // C2 - C1 (half of it during a fill)
    Math::Vector2D m_errorVector;
    float m_referenceAngle;
};

}  // namespace Physics2D
