/*
 * Holds what every constraint kind shares: two bodies, an active flag, an error factor, a row
 * count and the solver's row views. The solver binds the views with BindRows, and each kind then
 * writes its rows through WriteRow and WriteRowDependency. Those two calls ignore rows outside the
 * current count. Loading happens in two steps: ReadBaseRecord reads and checks into a BaseRecord,
 * and TakeBaseRecord commits it. This lets each kind read its own fields first, so a short stream
 * leaves the joint unchanged.
 */
#include "physics/Physics_Joint.h"

#include "core/Core_File.h"
#include "physics/Physics_ConstraintSolver.h"
#include "physics/Physics_ProgramValues.h"

namespace Physics2D {

// A default joint has type code 0, no rows and flag 0.
Joint::Joint() : Joint(JOINT_TYPE_UNSET, 0, 0) {}

// A new joint starts active with error factor 0, and its current row count equals its base count
// until UpdateRowCount changes it.
Joint::Joint(int32_t typeCode, int32_t baseRowCount, uint8_t flag)
    : m_typeCode(typeCode),
      m_baseRowCount(baseRowCount),
      m_rowCount(baseRowCount),
      m_active(1),
      m_errorFactor(0.0f),
      m_flag(flag),
      m_gatherMark(0) {}

Joint::~Joint() = default;

int32_t Joint::PushToLua(lua_State* state) { return Core::PushObject(state, this, "Joint"); }

bool Joint::TouchesStaticBody() const {
    const RigidBody* staticBody = g_programValues.staticBody;
    // Compares pointers only, so this is true only when one body is the very object held in
    // g_programValues.staticBody.
    return m_body1.Get() == staticBody || m_body2.Get() == staticBody;
}

double RelativeAngleDegrees(const RigidBody& body1, const RigidBody& body2) {
    // The difference is not wrapped. For example, orientations of 10 and 350 give 340, not -20.
    return static_cast<double>(body2.GetOrientation()) - static_cast<double>(body1.GetOrientation());
}

void Joint::WriteRow(int32_t row, const float (&jacobian)[6], float bias, float softness, float lower, float upper) {
    // A row outside [0, row count) or a joint with no bound Jacobian view is dropped silently. For
    // example, with a row count of 2, row 2 is never written.
    if (row < 0 || row >= m_rowCount || !m_rows.jacobian) return;
    // Each row has six floats, so row 1 starts at jacobian[6]. The other arrays take one element
    // per row.
    float* j = m_rows.jacobian + 6 * static_cast<size_t>(row);
    for (int i = 0; i < 6; ++i) j[i] = jacobian[i];
    m_rows.bias[row] = bias;
    m_rows.softness[row] = softness;
    m_rows.lowerBound[row] = lower;
    m_rows.upperBound[row] = upper;
}

void Joint::WriteRowDependency(int32_t row, int32_t dependsOn, float coefficient) {
    if (row < 0 || row >= m_rowCount || !m_rows.records) return;
    m_rows.records[row].dependencyIndex = dependsOn;
    m_rows.records[row].coefficient = coefficient;
}

// Records.

void Joint::Save(Core::File& file) {
    // The field order must match ReadBaseRecord exactly, because the kinds write their own fields
    // right after these.
    Core::WriteInt32(file, m_typeCode);
    Core::WriteInt32(file, m_baseRowCount);
    Core::WriteInt32(file, m_rowCount);
    Core::WriteByte(file, m_active);
    Core::WriteFloat(file, m_errorFactor);
    // Writes the solver's global byte, not a member, and loading a joint overwrites that global.
    Core::WriteByte(file, g_positionPass);
    Core::WriteByte(file, m_flag);
    Core::WriteObjectPointer(file, m_body1);
    Core::WriteObjectPointer(file, m_body2);
}

bool Joint::ReadBaseRecord(Core::File& file, BaseRecord& record) const {
    Core::ReadInt32(file, record.typeCode);
    Core::ReadInt32(file, record.baseRowCount);
    Core::ReadInt32(file, record.rowCount);
    Core::ReadByte(file, record.active);
    Core::ReadFloat(file, record.errorFactor);
    Core::ReadByte(file, record.positionPass);
    Core::ReadByte(file, record.flag);
    // Stops before the row check, so a stream cut short never reaches the validation or the body
    // reads.
    if (file.HasFailed()) return false;
    // The solver sizes its arrays by the row counts and the kind writes its
    // own rows: a count that is not the kind's would let a fill write into
    // another constraint's rows.
    const bool rowsValid = record.baseRowCount == GetKindRowCount() && record.rowCount >= GetKindRowCount() &&
                           record.rowCount <= GetKindMaximumRowCount();
    if (!rowsValid) {
        file.SetFailed();
        return false;
    }
    // The bodies are read only after the counts pass, so a rejected record stops the stream at the
    // counts.
    Core::ReadObjectPointer(file, record.body1);
    Core::ReadObjectPointer(file, record.body2);
    return !file.HasFailed();
}

// Does no checks of its own. Pass it only a record that ReadBaseRecord accepted.
void Joint::TakeBaseRecord(BaseRecord& record) {
    m_typeCode = record.typeCode;
    m_baseRowCount = record.baseRowCount;
    m_rowCount = record.rowCount;
    m_active = record.active;
    m_errorFactor = record.errorFactor;
    g_positionPass = record.positionPass;
    m_flag = record.flag;
    m_body1 = record.body1;
    m_body2 = record.body2;
}

void Joint::Load(Core::File& file) {
    BaseRecord record;
    // A failed read leaves every member and the global byte unchanged.
    if (ReadBaseRecord(file, record)) TakeBaseRecord(record);
}

}  // namespace Physics2D
