#include "physics/Physics_ConstraintSolver.h"

#include <algorithm>
#include <cmath>

#include "physics/Physics_ProgramValues.h"

namespace Physics2D {

ConstraintSolver::ConstraintSolver()
    : m_iterations(DefaultIterations),
      m_warmStart(0),
      m_relaxation(1.0f),
      m_rowCount(0),
      m_rowCapacity(0),
      m_bodyCount(0),
      m_bodyCapacity(0),
      m_positionPass(0),
      m_fixedAccumulator{0.0f, 0.0f, 0.0f} {}

ConstraintSolver::~ConstraintSolver() { Release(); }

void ConstraintSolver::SetPositionPass(bool positionPass) {
    m_positionPass = positionPass ? 1 : 0;
    g_positionPass = m_positionPass;
}

bool ConstraintSolver::Resize(uint32_t rowCount) {
    m_rowCount = rowCount;
    if (rowCount <= m_rowCapacity) return false;
    m_rowCapacity = rowCount;
    const size_t rows = rowCount;
    m_jacobian.assign(rows * 6, 0.0f);
    m_inverseMassRows.assign(rows * 6, 0.0f);
    m_records.clear();
    m_records.resize(rows);
    m_rowAccumulators.assign(rows * 2, nullptr);
    for (std::vector<float>* array : {&m_bias, &m_softness, &m_inverseDiagonal, &m_target, &m_lowerBounds,
                                      &m_upperBounds, &m_multipliers})
        array->assign(rows, 0.0f);
    return true;
}

void ConstraintSolver::Begin(uint32_t rowCount, uint32_t bodyCount) {
    const bool reallocated = Resize(rowCount);
    m_bodyCount = bodyCount;
    if (bodyCount > m_bodyCapacity) {
        m_bodyCapacity = bodyCount;
        m_accumulators.assign(static_cast<size_t>(bodyCount) * 3, 0.0f);
    }
    if (rowCount > 0) {
        const size_t rows = rowCount;
        std::fill_n(m_jacobian.begin(), rows * 6, 0.0f);
        std::fill_n(m_inverseMassRows.begin(), rows * 6, 0.0f);
        for (std::vector<float>* array : {&m_bias, &m_softness, &m_lowerBounds, &m_upperBounds})
            std::fill_n(array->begin(), rows, 0.0f);
        // Multipliers survive between solves unless the arrays were remade.
        if (reallocated) std::fill_n(m_multipliers.begin(), rows, 0.0f);
        for (size_t i = 0; i < rows; ++i) {
            m_records[i].dependencyIndex = -1;
            m_records[i].coefficient = 0.0f;
        }
    }
    if (bodyCount != 0) std::fill(m_accumulators.begin(), m_accumulators.end(), 0.0f);
}

ConstraintRowViews ConstraintSolver::GetRowViews(uint32_t firstRow) {
    ConstraintRowViews views;
    views.jacobian = &m_jacobian[6 * static_cast<size_t>(firstRow)];
    views.bias = &m_bias[firstRow];
    views.softness = &m_softness[firstRow];
    views.lowerBound = &m_lowerBounds[firstRow];
    views.upperBound = &m_upperBounds[firstRow];
    views.records = &m_records[firstRow];
    return views;
}

void ConstraintSolver::Solve() {
    const uint32_t rowCount = m_rowCount;
    if (rowCount == 0) return;
    const float invStep = g_programValues.simulationInverseStep;
    const bool positionPass = m_positionPass != 0;
    m_fixedAccumulator[0] = m_fixedAccumulator[1] = m_fixedAccumulator[2] = 0.0f;

    // Targets and the inverse-mass rows. In the velocity pass a row's target
    // takes away what forces and the current velocities already do over the
    // step; in the position pass the bias alone is the target.
    for (uint32_t i = 0; i < rowCount; ++i) {
        const ConstraintRowInfo& info = m_records[i];
        const float* J = &m_jacobian[6 * static_cast<size_t>(i)];
        float* B = &m_inverseMassRows[6 * static_cast<size_t>(i)];
        float u[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        const RigidBody* bodies[2] = {info.body1.Get(), info.body2.Get()};
        for (int side = 0; side < 2; ++side) {
            const RigidBody* body = bodies[side];
            float* accumulator = body ? body->GetAccumulator() : nullptr;
            const int e = 3 * side;
            if (accumulator) {
                const MassProperties& mass = body->GetMassProperties();
                B[e] = mass.GetInverseMass() * J[e];
                B[e + 1] = mass.GetInverseMass() * J[e + 1];
                B[e + 2] = mass.GetInverseInertia() * J[e + 2];
            } else {
                accumulator = m_fixedAccumulator;
                B[e] = B[e + 1] = B[e + 2] = 0.0f;
            }
            m_rowAccumulators[2 * static_cast<size_t>(i) + side] = accumulator;
            if (!positionPass && body) {
                const MassProperties& mass = body->GetMassProperties();
                u[e] = mass.GetInverseMass() * body->GetForce().x + invStep * body->GetVelocity().x;
                u[e + 1] = mass.GetInverseMass() * body->GetForce().y + invStep * body->GetVelocity().y;
                u[e + 2] = mass.GetInverseInertia() * body->GetTorque() + invStep * body->GetAngularVelocityRadians();
            }
        }
        float target = invStep * m_bias[i];
        if (!positionPass) {
            float motion = J[0] * u[0];
            for (int k = 1; k < 6; ++k) motion += J[k] * u[k];
            target = target - motion;
        }
        m_target[i] = target;
        m_softness[i] = invStep * m_softness[i];
    }

    // Start values.
    if (m_warmStart != 0) {
        for (uint32_t i = 0; i < rowCount; ++i) {
            const float lambda = static_cast<float>(static_cast<double>(m_multipliers[i]) * static_cast<double>(0.9f));
            m_multipliers[i] = lambda;
            const float* B = &m_inverseMassRows[6 * static_cast<size_t>(i)];
            float* a1 = m_rowAccumulators[2 * static_cast<size_t>(i)];
            float* a2 = m_rowAccumulators[2 * static_cast<size_t>(i) + 1];
            for (int k = 0; k < 3; ++k) a1[k] += lambda * B[k];
            for (int k = 0; k < 3; ++k) a2[k] += lambda * B[3 + k];
        }
    } else {
        std::fill_n(m_multipliers.begin(), rowCount, 0.0f);
    }
    for (uint32_t i = 0; i < rowCount; ++i) {
        float* J = &m_jacobian[6 * static_cast<size_t>(i)];
        const float* B = &m_inverseMassRows[6 * static_cast<size_t>(i)];
        float diagonal = J[0] * B[0];
        for (int k = 1; k < 6; ++k) diagonal += J[k] * B[k];
        diagonal += m_softness[i];
        // A row no body can answer (both static, or all zero) never moves.
        const float inverse = diagonal == 0.0f ? 0.0f : m_relaxation / diagonal;
        for (int k = 0; k < 6; ++k) J[k] = inverse * J[k];
        m_target[i] = inverse * m_target[i];
        m_inverseDiagonal[i] = inverse * m_softness[i];
    }

    if (!SweepScheduled()) SweepInRowOrder();
}

void ConstraintSolver::SweepInRowOrder() {
    const uint32_t rowCount = m_rowCount;
    const float* jacobian = m_jacobian.data();
    const float* inverseMassRows = m_inverseMassRows.data();
    const float* target = m_target.data();
    const float* damping = m_inverseDiagonal.data();
    float* lambda = m_multipliers.data();
    float* lower = m_lowerBounds.data();
    float* upper = m_upperBounds.data();
    float* const* accumulators = m_rowAccumulators.data();
    const ConstraintRowInfo* records = m_records.data();
    for (uint32_t sweep = 0; sweep < m_iterations; ++sweep) {
        for (uint32_t i = 0; i < rowCount; ++i) {
            const float* J = jacobian + 6 * static_cast<size_t>(i);
            const float* B = inverseMassRows + 6 * static_cast<size_t>(i);
            float* a1 = accumulators[2 * static_cast<size_t>(i)];
            float* a2 = accumulators[2 * static_cast<size_t>(i) + 1];
            float delta = target[i] - damping[i] * lambda[i] - (J[0] * a1[0] + J[1] * a1[1] + J[2] * a1[2]) -
                          (J[3] * a2[0] + J[4] * a2[1] + J[5] * a2[2]);
            const int32_t dependency = records[i].dependencyIndex;
            if (dependency >= 0 && static_cast<uint32_t>(dependency) < rowCount) {
                upper[i] = lambda[dependency] * records[i].coefficient;
                lower[i] = -upper[i];
            }
            float next = lambda[i] + delta;
            // Written so that a NaN compares as inside the bounds.
            if (lower[i] > next)
                next = lower[i];
            else if (next > upper[i])
                next = upper[i];
            delta = next - lambda[i];
            lambda[i] = next;
            a1[0] += delta * B[0];
            a1[1] += delta * B[1];
            a1[2] += delta * B[2];
            a2[0] += delta * B[3];
            a2[1] += delta * B[4];
            a2[2] += delta * B[5];
        }
    }
}

// Why regrouping keeps every result: a visit reads its own multiplier, the
// multiplier of the row bounding it and the accumulators of its two bodies,
// and writes its multiplier, its bounds and those accumulators. Rows that
// share none of these commute, so any order that keeps the row order among
// rows sharing one gives the same floats. A side whose inverse-mass row is
// all zero adds delta * ±0 to its accumulator: with a finite delta that
// leaves it as it was (accumulators start at +0 and sums from +0 never give
// -0), so an accumulator only such sides touch is read-only and binds no
// order. Only a delta that is not finite writes there (a NaN); the sweeps
// then start over in row order.
bool ConstraintSolver::ScheduleRows() {
    const uint32_t rowCount = m_rowCount;
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_accumulators.data());
    const size_t slotCount = m_accumulators.size() / 3;
    const uintptr_t fixed = reinterpret_cast<uintptr_t>(m_fixedAccumulator);

    // Each side's accumulator as an index of the solver's array; which of
    // them some row changes.
    m_sideSlots.resize(2 * static_cast<size_t>(rowCount));
    m_slotWritten.assign(slotCount, 0);
    for (uint32_t i = 0; i < rowCount; ++i) {
        const float* B = &m_inverseMassRows[6 * static_cast<size_t>(i)];
        for (int side = 0; side < 2; ++side) {
            const size_t k = 2 * static_cast<size_t>(i) + static_cast<size_t>(side);
            const uintptr_t address = reinterpret_cast<uintptr_t>(m_rowAccumulators[k]);
            const bool moves = !(B[3 * side] == 0.0f && B[3 * side + 1] == 0.0f && B[3 * side + 2] == 0.0f);
            int32_t slot = -1;
            if (address != fixed) {
                const uintptr_t offset = address - base;  // wraps below the array: too large
                if (address < base || offset >= 3 * sizeof(float) * slotCount || offset % (3 * sizeof(float)) != 0)
                    return false;
                slot = static_cast<int32_t>(offset / (3 * sizeof(float)));
                if (moves) m_slotWritten[static_cast<size_t>(slot)] = 1;
            } else if (moves) {
                return false;
            }
            m_sideSlots[k] = slot;
        }
    }

    // Levels: a row goes one past the last row sharing something with it.
    m_resourceLevels.assign(slotCount + rowCount, 0);
    m_rowLevels.resize(rowCount);
    uint32_t levels = 0;
    for (uint32_t i = 0; i < rowCount; ++i) {
        size_t resources[4];
        int count = 0;
        for (int side = 0; side < 2; ++side) {
            const int32_t slot = m_sideSlots[2 * static_cast<size_t>(i) + static_cast<size_t>(side)];
            if (slot >= 0 && m_slotWritten[static_cast<size_t>(slot)]) resources[count++] = static_cast<size_t>(slot);
        }
        resources[count++] = slotCount + i;
        const int32_t dependency = m_records[i].dependencyIndex;
        if (dependency >= 0 && static_cast<uint32_t>(dependency) < rowCount)
            resources[count++] = slotCount + static_cast<size_t>(dependency);
        uint32_t level = 0;
        for (int r = 0; r < count; ++r) level = std::max(level, m_resourceLevels[resources[r]]);
        ++level;
        for (int r = 0; r < count; ++r) m_resourceLevels[resources[r]] = level;
        m_rowLevels[i] = level;
        levels = std::max(levels, level);
    }

    // Rows by level, in row order within one.
    m_levelStarts.assign(static_cast<size_t>(levels) + 2, 0);
    for (uint32_t i = 0; i < rowCount; ++i) ++m_levelStarts[m_rowLevels[i] + 1];
    for (uint32_t level = 1; level <= levels + 1; ++level) m_levelStarts[level] += m_levelStarts[level - 1];
    m_scheduleOrder.resize(rowCount);
    m_schedulePlace.resize(rowCount);
    for (uint32_t i = 0; i < rowCount; ++i) {
        const uint32_t place = m_levelStarts[m_rowLevels[i]]++;
        m_scheduleOrder[place] = i;
        m_schedulePlace[i] = place;
    }

    m_scheduledRows.resize(rowCount);
    for (uint32_t place = 0; place < rowCount; ++place) {
        const uint32_t i = m_scheduleOrder[place];
        ScheduledRow& row = m_scheduledRows[place];
        const float* J = &m_jacobian[6 * static_cast<size_t>(i)];
        const float* B = &m_inverseMassRows[6 * static_cast<size_t>(i)];
        for (int k = 0; k < 6; ++k) {
            row.jacobian[k] = J[k];
            row.inverseMassRow[k] = B[k];
        }
        row.target = m_target[i];
        row.damping = m_inverseDiagonal[i];
        row.coefficient = m_records[i].coefficient;
        row.multiplier = m_multipliers[i];
        row.lower = m_lowerBounds[i];
        row.upper = m_upperBounds[i];
        const int32_t dependency = m_records[i].dependencyIndex;
        row.dependency = dependency >= 0 && static_cast<uint32_t>(dependency) < rowCount
                             ? static_cast<int32_t>(m_schedulePlace[static_cast<size_t>(dependency)])
                             : -1;
        row.accumulator1 = m_rowAccumulators[2 * static_cast<size_t>(i)];
        row.accumulator2 = m_rowAccumulators[2 * static_cast<size_t>(i) + 1];
        row.moves = 0;
        if (!(B[0] == 0.0f && B[1] == 0.0f && B[2] == 0.0f)) row.moves |= MovesSide1;
        if (!(B[3] == 0.0f && B[4] == 0.0f && B[5] == 0.0f)) row.moves |= MovesSide2;
    }
    return true;
}

bool ConstraintSolver::SweepScheduled() {
    const uint32_t rowCount = m_rowCount;
    if (!ScheduleRows()) return false;
    // The sweeps change accumulators in place; a start over in row order
    // needs them as they were.
    m_accumulatorCheckpoint.assign(m_accumulators.begin(), m_accumulators.end());
    const float fixedCheckpoint[3] = {m_fixedAccumulator[0], m_fixedAccumulator[1], m_fixedAccumulator[2]};

    ScheduledRow* rows = m_scheduledRows.data();
    bool poisoned = false;
    for (uint32_t sweep = 0; sweep < m_iterations && !poisoned; ++sweep) {
        for (uint32_t p = 0; p < rowCount; ++p) {
            ScheduledRow& row = rows[p];
            const float* J = row.jacobian;
            const float* B = row.inverseMassRow;
            float* a1 = row.accumulator1;
            float* a2 = row.accumulator2;
            float delta = row.target - row.damping * row.multiplier - (J[0] * a1[0] + J[1] * a1[1] + J[2] * a1[2]) -
                          (J[3] * a2[0] + J[4] * a2[1] + J[5] * a2[2]);
            if (row.dependency >= 0) {
                row.upper = rows[row.dependency].multiplier * row.coefficient;
                row.lower = -row.upper;
            }
            float next = row.multiplier + delta;
            if (row.lower > next)
                next = row.lower;
            else if (next > row.upper)
                next = row.upper;
            delta = next - row.multiplier;
            row.multiplier = next;
            const uint32_t moves = row.moves;
            if (moves & MovesSide1) {
                a1[0] += delta * B[0];
                a1[1] += delta * B[1];
                a1[2] += delta * B[2];
            }
            if (moves & MovesSide2) {
                a2[0] += delta * B[3];
                a2[1] += delta * B[4];
                a2[2] += delta * B[5];
            }
            if (moves != (MovesSide1 | MovesSide2) && !std::isfinite(delta)) {
                poisoned = true;
                break;
            }
        }
    }
    if (poisoned) {
        std::copy(m_accumulatorCheckpoint.begin(), m_accumulatorCheckpoint.end(), m_accumulators.begin());
        for (int k = 0; k < 3; ++k) m_fixedAccumulator[k] = fixedCheckpoint[k];
        return false;
    }
    for (uint32_t p = 0; p < rowCount; ++p) {
        const uint32_t i = m_scheduleOrder[p];
        m_multipliers[i] = rows[p].multiplier;
        m_lowerBounds[i] = rows[p].lower;
        m_upperBounds[i] = rows[p].upper;
    }
    return true;
}

void ConstraintSolver::Save(Core::File& file) const {
    Core::WriteUInt32(file, m_iterations);
    Core::WriteByte(file, m_warmStart);
    Core::WriteFloat(file, m_relaxation);
}

void ConstraintSolver::Load(Core::File& file) {
    uint32_t iterations = 0;
    uint8_t warmStart = 0;
    float relaxation = 0.0f;
    Core::ReadUInt32(file, iterations);
    Core::ReadByte(file, warmStart);
    Core::ReadFloat(file, relaxation);
    if (file.HasFailed()) return;
    if (iterations < MinimumIterations || iterations > MaximumIterations || !std::isfinite(relaxation)) {
        file.SetFailed();
        return;
    }
    m_iterations = iterations;
    m_warmStart = warmStart;
    m_relaxation = relaxation;
}

void ConstraintSolver::Release() {
    for (std::vector<float>* array : {&m_jacobian, &m_inverseMassRows, &m_bias, &m_softness, &m_inverseDiagonal,
                                      &m_target, &m_lowerBounds, &m_upperBounds, &m_multipliers, &m_accumulators}) {
        array->clear();
        array->shrink_to_fit();
    }
    m_records.clear();
    m_records.shrink_to_fit();
    m_rowAccumulators.clear();
    m_rowAccumulators.shrink_to_fit();
    m_scheduledRows = {};
    m_scheduleOrder = {};
    m_schedulePlace = {};
    m_rowLevels = {};
    m_levelStarts = {};
    m_resourceLevels = {};
    m_sideSlots = {};
    m_slotWritten = {};
    m_accumulatorCheckpoint = {};
    m_rowCount = m_rowCapacity = 0;
    m_bodyCount = m_bodyCapacity = 0;
}

}  // namespace Physics2D
