#pragma once
// A constraint between two rigid bodies: each step it contributes a few rows
// to the constraint solver (a Jacobian row over both bodies' velocities, a
// bias, a softness and the bounds of the row's multiplier). The base keeps
// the bodies, the row counts and the views the solver binds; the kinds fill
// the rows.

#include <cstdint>

#include "core/Core_Object.h"
#include "physics/Physics_RigidBody.h"

namespace Physics2D {

struct ConstraintRowInfo;

// Where a constraint writes its rows: its first row's place in each of the
// solver's arrays. Consecutive rows are six Jacobian floats and one element
// of every other array apart. Valid from binding to the end of that solve.
struct ConstraintRowViews {
    float* jacobian = nullptr;  // (J1x, J1y, J1w, J2x, J2y, J2w) per row
    float* bias = nullptr;
    float* softness = nullptr;
    float* lowerBound = nullptr;
    float* upperBound = nullptr;
    ConstraintRowInfo* records = nullptr;
};

class Joint : public Core::Object {
public:
    Joint();
    ~Joint() override;

    int32_t PushToLua(lua_State* state) override;

    // Records the bodies' current relative pose as the rest pose; called when
    // the joint is added and when one of its bodies is replaced.
    virtual void Initialize() {}
    // Sets the rows of this step; the base always has its base row count.
    virtual void UpdateRowCount() { m_rowCount = m_baseRowCount; }
    // Writes rows 0 .. row count - 1 through the bound views.
    virtual void FillRows() {}

    int32_t GetRowCount() const { return m_rowCount; }
    int32_t GetBaseRowCount() const { return m_baseRowCount; }
    bool IsActive() const { return m_active != 0; }
    void SetActive(bool active) { m_active = active ? 1 : 0; }
    float GetErrorFactor() const { return m_errorFactor; }

    RigidBody* GetBody1() const { return m_body1.Get(); }
    RigidBody* GetBody2() const { return m_body2.Get(); }
    void SetBody1(RigidBody* body) { m_body1 = body; }
    void SetBody2(RigidBody* body) { m_body2 = body; }

    void BindRows(const ConstraintRowViews& views) { m_rows = views; }
    const ConstraintRowViews& GetRows() const { return m_rows; }

protected:
    int32_t m_typeCode;
    int32_t m_baseRowCount;
    int32_t m_rowCount;
    uint8_t m_active;
    ConstraintRowViews m_rows;
    float m_errorFactor;
    uint8_t m_flag;
    Core::SmartPointer<RigidBody> m_body1;
    Core::SmartPointer<RigidBody> m_body2;
};

}  // namespace Physics2D
