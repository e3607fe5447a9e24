#pragma once
// The solver every step's joints and contacts feed: it holds one block of
// constraint rows (Jacobian, bias, softness, bounds, multipliers) and one
// accumulator of three floats per body taking part, which the step then
// applies to velocities (before the collision pass) or directly to positions
// (after it). The arrays only grow, so steady play allocates nothing.

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "physics/Physics_Joint.h"
#include "physics/Physics_RigidBody.h"

namespace Physics2D {

// One row's bookkeeping: the bodies it acts on, and the row whose multiplier
// bounds this one (friction under its normal row), -1 for none.
struct ConstraintRowInfo {
    Core::SmartPointer<RigidBody> body1;
    Core::SmartPointer<RigidBody> body2;
    int32_t dependencyIndex = -1;
    float coefficient = 0.0f;
};

// Mirrors the position-pass flag of the solver at work, for the constraint
// kinds that choose their bias by it and for joint records.
inline uint8_t g_positionPass = 0;

class ConstraintSolver {
public:
    static constexpr uint32_t DefaultIterations = 75;
    // The sweeps a solve may be asked for: fewer leave contacts soft, more
    // (a negative script number read as unsigned, a damaged record) would
    // stall the frame.
    static constexpr uint32_t MinimumIterations = 10;
    static constexpr uint32_t MaximumIterations = 10000;

    ConstraintSolver();
    ~ConstraintSolver();
    ConstraintSolver(const ConstraintSolver&) = delete;
    ConstraintSolver& operator=(const ConstraintSolver&) = delete;

    uint32_t GetIterations() const { return m_iterations; }
    void SetIterations(uint32_t iterations) { m_iterations = iterations; }
    bool IsWarmStart() const { return m_warmStart != 0; }
    float GetRelaxation() const { return m_relaxation; }
    // Off by default: each solve starts its multipliers at 0. On, it starts
    // from 0.9 times the last solve's.
    void SetWarmStart(bool warmStart) { m_warmStart = warmStart ? 1 : 0; }
    // Scales every row's step of the iteration; 1 by default.
    void SetRelaxation(float relaxation) { m_relaxation = relaxation; }

    // Iterations (4 bytes), warm start (1 byte), relaxation (4 bytes).
    void Save(Core::File& file) const;
    // Reads that form; an iteration count outside the minimum and maximum or
    // a relaxation that is not finite fails the stream and changes nothing.
    void Load(Core::File& file);

    // Stored here and in the global mirror.
    void SetPositionPass(bool positionPass);
    bool IsPositionPass() const { return m_positionPass != 0; }

    // Sizes and clears the arrays for rows and bodies: every row zero, no
    // dependencies, every accumulator zero.
    void Begin(uint32_t rowCount, uint32_t bodyCount);
    // Sets the row count; true when the arrays had to be made larger.
    bool Resize(uint32_t rowCount);

    uint32_t GetRowCount() const { return m_rowCount; }
    uint32_t GetBodyCount() const { return m_bodyCount; }
    ConstraintRowInfo& GetRowInfo(uint32_t row) { return m_records[row]; }
    // The views of a constraint whose first row is firstRow.
    ConstraintRowViews GetRowViews(uint32_t firstRow);
    // The accumulator (linear x, linear y, angular) of the k-th body.
    float* GetAccumulator(uint32_t body) { return &m_accumulators[3 * static_cast<size_t>(body)]; }
    float GetMultiplier(uint32_t row) const { return m_multipliers[row]; }

    // Turns the filled rows into accumulations per body by projected
    // Gauss-Seidel sweeps in row order: each row's multiplier moves to meet
    // its target and is clamped into its bounds (a friction row's bounds
    // follow its normal row's current multiplier). Every sum runs in float
    // in element order, so a result does not depend on the build. Rows
    // sharing nothing may be visited together or out of row order: every
    // float comes out as row order gives it.
    void Solve();

    // Frees every array; the row records let their bodies go.
    void Release();

private:
    // What the scheduled sweeps keep per row, one array per field, in the
    // order the rows are visited.
    enum ScheduledField : size_t {
        FieldJacobian = 0,         // six arrays
        FieldInverseMassRow = 6,   // six arrays
        FieldTarget = 12,
        FieldDamping,
        FieldCoefficient,
        FieldMultiplier,
        FieldLower,
        FieldUpper,
        FieldTerm1,  // a read-only side's J . a, the same in every sweep
        FieldTerm2,
        FieldCount
    };

    // The sweeps in row order, as specified.
    void SweepInRowOrder();
    // The same sweeps with the rows regrouped so that rows sharing nothing
    // follow each other: a row still sees exactly the values it would see
    // in row order. False, with nothing changed, when the rows cannot be
    // scheduled (an accumulator the solver does not own) or a row that
    // leaves its body's accumulator alone would have poisoned it.
    bool SweepScheduled();
    bool ScheduleRows();
    float* ScheduledArray(size_t field) { return m_scheduledFloats.data() + field * m_scheduledStride; }

    uint32_t m_iterations;
    uint8_t m_warmStart;
    float m_relaxation;
    std::vector<float> m_jacobian;        // six floats per row
    std::vector<float> m_inverseMassRows;  // B = M^-1 J^T, six floats per row
    uint32_t m_rowCount;
    uint32_t m_rowCapacity;
    std::vector<ConstraintRowInfo> m_records;
    std::vector<float> m_bias;
    std::vector<float> m_softness;
    std::vector<float> m_inverseDiagonal;
    std::vector<float> m_target;
    std::vector<float> m_lowerBounds;
    std::vector<float> m_upperBounds;
    std::vector<float> m_multipliers;
    std::vector<float> m_accumulators;  // three floats per body
    // The accumulators of each row's two bodies, found once per solve.
    std::vector<float*> m_rowAccumulators;
    uint32_t m_bodyCount;
    uint32_t m_bodyCapacity;
    uint8_t m_positionPass;
    // Stands in for the accumulator of a row's body that has none bound: the
    // row then treats that body as immovable.
    float m_fixedAccumulator[3];
    // The scheduled sweeps' working arrays; they only grow.
    std::vector<float> m_scheduledFloats;  // FieldCount arrays of the stride
    size_t m_scheduledStride = 0;
    std::vector<int32_t> m_scheduledDependencies;  // scheduled place of the bounding row, or -1
    std::vector<uint32_t> m_scheduledKinds;
    std::vector<float*> m_scheduledAccumulators;  // two per row
    std::vector<uint32_t> m_levelBounds;           // the place each level ends at, level 0 (empty) first
    std::vector<uint32_t> m_scheduleOrder;     // scheduled place -> row
    std::vector<uint32_t> m_schedulePlace;     // row -> scheduled place
    std::vector<uint32_t> m_rowLevels;
    std::vector<uint32_t> m_rowKinds;
    std::vector<uint32_t> m_levelStarts;
    std::vector<uint32_t> m_resourceLevels;    // accumulators, then multipliers
    std::vector<int32_t> m_sideSlots;          // accumulator index per row side, -1 for the fixed one
    std::vector<uint8_t> m_slotWritten;
    std::vector<float> m_accumulatorCheckpoint;
    // Solves left that keep row order without scheduling.
    static constexpr uint32_t RowOrderSolvesAfterSerial = 7;
    uint32_t m_rowOrderSolves = 0;
};

}  // namespace Physics2D
