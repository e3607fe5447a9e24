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

// The kind numbers records carry; the kinds not listed keep 0.
enum JointTypeCode : int32_t {
    JOINT_TYPE_UNSET = 0,
    JOINT_TYPE_FIXED = 5,
    JOINT_TYPE_CONTACT = 7,
};

class Joint : public Core::Object {
public:
    Joint();
    ~Joint() override;

    int32_t PushToLua(lua_State* state) override;
    // The base record every kind writes first: type code, row counts, active
    // flag, error factor, the solver's global position-pass byte, flag and
    // the two bodies.
    void Save(Core::File& file) override;
    // Reads the base record; row counts that are not the kind's fail the
    // stream and leave the joint as it was.
    void Load(Core::File& file) override;

    // Records the bodies' current relative pose as the rest pose; called when
    // the joint is added and when one of its bodies is replaced.
    virtual void Initialize() {}
    // Sets the rows of this step; the base always has its base row count.
    virtual void UpdateRowCount() { m_rowCount = m_baseRowCount; }
    // Writes rows 0 .. row count - 1 through the bound views, never more.
    virtual void FillRows() {}

    // The rows the kind always fills, and the most it fills in one step
    // (more only for a joint whose limit row can join).
    virtual int32_t GetKindRowCount() const { return 0; }
    virtual int32_t GetKindMaximumRowCount() const { return GetKindRowCount(); }

    int32_t GetTypeCode() const { return m_typeCode; }
    int32_t GetRowCount() const { return m_rowCount; }
    int32_t GetBaseRowCount() const { return m_baseRowCount; }
    bool IsActive() const { return m_active != 0; }
    void SetActive(bool active) { m_active = active ? 1 : 0; }
    float GetErrorFactor() const { return m_errorFactor; }
    // The fraction of the position error corrected per step.
    void SetErrorFactor(float errorFactor) { m_errorFactor = errorFactor; }
    uint8_t GetFlag() const { return m_flag; }

    RigidBody* GetBody1() const { return m_body1.Get(); }
    RigidBody* GetBody2() const { return m_body2.Get(); }
    void SetBody1(RigidBody* body) { m_body1 = body; }
    void SetBody2(RigidBody* body) { m_body2 = body; }
    bool HasBodies() const { return m_body1 && m_body2; }
    // Either side is the program's static body.
    bool TouchesStaticBody() const;

    void BindRows(const ConstraintRowViews& views) { m_rows = views; }
    const ConstraintRowViews& GetRows() const { return m_rows; }

    // Lets the engine mark a joint as already gathered in one pass without
    // searching its lists.
    uint32_t GetGatherMark() const { return m_gatherMark; }
    void SetGatherMark(uint32_t mark) { m_gatherMark = mark; }

    // Script bindings: arguments from stack index 1, the result count back.
    int32_t LuaSetActive(lua_State* state);
    int32_t LuaIsActive(lua_State* state);
    int32_t LuaGetBody1(lua_State* state);
    int32_t LuaGetBody2(lua_State* state);

protected:
    // A kind's constructor: its number, its rows (the current count starts
    // there too) and its flag.
    Joint(int32_t typeCode, int32_t baseRowCount, uint8_t flag);

    // The base record as read, before it is taken.
    struct BaseRecord {
        int32_t typeCode = 0;
        int32_t baseRowCount = 0;
        int32_t rowCount = 0;
        uint8_t active = 0;
        float errorFactor = 0.0f;
        uint8_t positionPass = 0;
        uint8_t flag = 0;
        Core::SmartPointer<RigidBody> body1;
        Core::SmartPointer<RigidBody> body2;
    };
    // Reads the base record and checks its row counts against the kind;
    // false (the stream failed) when it is not whole or not the kind's.
    bool ReadBaseRecord(Core::File& file, BaseRecord& record) const;
    // Takes a record ReadBaseRecord accepted, the global position-pass byte
    // included.
    void TakeBaseRecord(BaseRecord& record);

    // Row k of this step through the views; a row at or past the row count
    // is not written, so a fill never reaches another constraint's rows.
    void WriteRow(int32_t row, const float (&jacobian)[6], float bias, float softness, float lower, float upper);
    // Bounds row by ±coefficient times the multiplier of the (local) row it
    // depends on.
    void WriteRowDependency(int32_t row, int32_t dependsOn, float coefficient);

    int32_t m_typeCode;
    int32_t m_baseRowCount;
    int32_t m_rowCount;
    uint8_t m_active;
    ConstraintRowViews m_rows;
    float m_errorFactor;
    uint8_t m_flag;
    Core::SmartPointer<RigidBody> m_body1;
    Core::SmartPointer<RigidBody> m_body2;

private:
    uint32_t m_gatherMark;
};

// The angle of body 2 less that of body 1 in degrees, as the joints measure
// it: both orientations read in degrees and subtracted in double precision.
double RelativeAngleDegrees(const RigidBody& body1, const RigidBody& body2);

// r x n, the scalar cross product of the plane.
inline float Cross(const Math::Vector2D& r, const Math::Vector2D& n) { return r.x * n.y - r.y * n.x; }

}  // namespace Physics2D
