#include "physics/Physics_ConstraintSolver.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// What a scheduled row does with its sides. A side is read afresh when some
// row changes its accumulator (the accumulator is then ordered between
// rows); a row's two sides may be one accumulator. Above these bits: which
// of the six inverse-mass elements are not zero (the only ones a finite
// delta changes).
constexpr uint32_t ReadsFirst = 1;
constexpr uint32_t ReadsSecond = 2;
constexpr uint32_t SameSides = 4;
constexpr uint32_t WriteMaskShift = 4;

// The scheduled rows as the sweeps read them.
struct ScheduledView {
    const float* J[6];
    const float* B[6];
    const float* target;
    const float* damping;
    const float* coefficient;
    float* multiplier;
    float* lower;
    float* upper;
    const float* term1;
    const float* term2;
    const int32_t* dependency;
    const uint32_t* kind;
    float* const* accumulators;
};

// One visit of the row at place p, as the row-order sweep makes it; false
// when a delta that is not finite would write into an accumulator taken as
// read-only.
[[gnu::always_inline]] inline bool VisitRow(const ScheduledView& v, uint32_t p) {
    const uint32_t kind = v.kind[p];
    float* a1 = v.accumulators[2 * static_cast<size_t>(p)];
    float* a2 = v.accumulators[2 * static_cast<size_t>(p) + 1];
    const float J[6] = {v.J[0][p], v.J[1][p], v.J[2][p], v.J[3][p], v.J[4][p], v.J[5][p]};
    const float term1 = (kind & ReadsFirst) ? J[0] * a1[0] + J[1] * a1[1] + J[2] * a1[2] : v.term1[p];
    const float term2 = (kind & ReadsSecond) ? J[3] * a2[0] + J[4] * a2[1] + J[5] * a2[2] : v.term2[p];
    const float lambda = v.multiplier[p];
    float delta = v.target[p] - v.damping[p] * lambda - term1 - term2;
    const int32_t dependency = v.dependency[p];
    if (dependency >= 0) {
        v.upper[p] = v.multiplier[dependency] * v.coefficient[p];
        v.lower[p] = -v.upper[p];
    }
    float next = lambda + delta;
    if (v.lower[p] > next)
        next = v.lower[p];
    else if (next > v.upper[p])
        next = v.upper[p];
    delta = next - lambda;
    v.multiplier[p] = next;
    if (__builtin_expect(std::isfinite(delta), 1)) {
        // delta * ±0 changes nothing: only the elements of a non-zero
        // inverse-mass entry are written.
        const uint32_t writes = kind >> WriteMaskShift;
        if (writes & 1) a1[0] += delta * v.B[0][p];
        if (writes & 2) a1[1] += delta * v.B[1][p];
        if (writes & 4) a1[2] += delta * v.B[2][p];
        if (writes & 8) a2[0] += delta * v.B[3][p];
        if (writes & 16) a2[1] += delta * v.B[4][p];
        if (writes & 32) a2[2] += delta * v.B[5][p];
        return true;
    }
    // NaN lands in every element, in order, as in row order; but not in an
    // accumulator taken as read-only.
    if ((kind & 3u) != 3u) return false;
    a1[0] += delta * v.B[0][p];
    a1[1] += delta * v.B[1][p];
    a1[2] += delta * v.B[2][p];
    a2[0] += delta * v.B[3][p];
    a2[1] += delta * v.B[4][p];
    a2[2] += delta * v.B[5][p];
    return true;
}

#if defined(__SSE2__)
// The four rows' accumulators on one side, as x, y and w of the four lanes.
struct FourSides {
    __m128 x, y, w, spare;

    // Element by element: a read no wider than the writes before it takes
    // their values while they are still on their way to memory.
    [[gnu::always_inline]] void Load(float* const* pointers) {
        const float* a[4] = {pointers[0], pointers[2], pointers[4], pointers[6]};
        x = _mm_setr_ps(a[0][0], a[1][0], a[2][0], a[3][0]);
        y = _mm_setr_ps(a[0][1], a[1][1], a[2][1], a[3][1]);
        w = _mm_setr_ps(a[0][2], a[1][2], a[2][2], a[3][2]);
        spare = _mm_setzero_ps();
    }
    // J . a lane by lane, in element order.
    [[gnu::always_inline]] __m128 Term(const float* const* J, uint32_t p) const {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(J[0] + p), x), _mm_mul_ps(_mm_loadu_ps(J[1] + p), y)),
                          _mm_mul_ps(_mm_loadu_ps(J[2] + p), w));
    }
    // a += delta * B, then back to the lanes whose side is read afresh.
    [[gnu::always_inline]] void Store(float* const* pointers, const uint32_t* kinds, uint32_t side, __m128 delta,
                                      const float* const* B, uint32_t p) {
        x = _mm_add_ps(x, _mm_mul_ps(delta, _mm_loadu_ps(B[0] + p)));
        y = _mm_add_ps(y, _mm_mul_ps(delta, _mm_loadu_ps(B[1] + p)));
        w = _mm_add_ps(w, _mm_mul_ps(delta, _mm_loadu_ps(B[2] + p)));
        _MM_TRANSPOSE4_PS(x, y, w, spare);
        const __m128 lanes[4] = {x, y, w, spare};
        for (int l = 0; l < 4; ++l) {
            if (!(kinds[l] & side)) continue;
            float* a = pointers[2 * l];
            _mm_storel_pi(reinterpret_cast<__m64*>(a), lanes[l]);
            _mm_store_ss(a + 2, _mm_movehl_ps(lanes[l], lanes[l]));
        }
    }
};

// Four rows of one level at places p .. p + 3, lane by lane the same float
// operations as VisitRow: rows of one level share no accumulator that any
// row changes, so they may be visited at once. Every element of a side read
// afresh is written back (adding delta * ±0 leaves it as it was, and a NaN
// lands as it would); a side taken as read-only is never written. False as
// VisitRow.
[[gnu::always_inline]] inline bool VisitFourRows(const ScheduledView& v, uint32_t p) {
    float* const* pointers = v.accumulators + 2 * static_cast<size_t>(p);
    const uint32_t* kinds = v.kind + p;
    const uint32_t anyKind = kinds[0] | kinds[1] | kinds[2] | kinds[3];
    auto select = [](__m128 mask, __m128 yes, __m128 no) {
        return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
    };
    auto freshLanes = [kinds](uint32_t side) {
        const __m128i kind = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds));
        const __m128i bit = _mm_set1_epi32(static_cast<int32_t>(side));
        return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(kind, bit), bit));
    };
    FourSides first{}, second{};
    __m128 term1 = _mm_loadu_ps(v.term1 + p);
    __m128 term2 = _mm_loadu_ps(v.term2 + p);
    if (anyKind & ReadsFirst) {
        first.Load(pointers);
        term1 = select(freshLanes(ReadsFirst), first.Term(v.J, p), term1);
    }
    if (anyKind & ReadsSecond) {
        second.Load(pointers + 1);
        term2 = select(freshLanes(ReadsSecond), second.Term(v.J + 3, p), term2);
    }
    const __m128 lambda = _mm_loadu_ps(v.multiplier + p);
    __m128 delta = _mm_sub_ps(
        _mm_sub_ps(_mm_sub_ps(_mm_loadu_ps(v.target + p), _mm_mul_ps(_mm_loadu_ps(v.damping + p), lambda)), term1),
        term2);
    __m128 upper = _mm_loadu_ps(v.upper + p);
    __m128 lower = _mm_loadu_ps(v.lower + p);
    const int32_t* dependency = v.dependency + p;
    if ((dependency[0] & dependency[1] & dependency[2] & dependency[3]) >= 0) {
        // Some lane is bounded by another row (in another level).
        const __m128 mask = _mm_castsi128_ps(
            _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dependency)), _mm_set1_epi32(-1)));
        auto bounding = [&](int l) { return v.multiplier[dependency[l] >= 0 ? dependency[l] : 0]; };
        const __m128 bounds = _mm_setr_ps(bounding(0), bounding(1), bounding(2), bounding(3));
        const __m128 bound = _mm_mul_ps(bounds, _mm_loadu_ps(v.coefficient + p));
        upper = select(mask, bound, upper);
        lower = select(mask, _mm_xor_ps(bound, _mm_set1_ps(-0.0f)), lower);
        _mm_storeu_ps(v.upper + p, upper);
        _mm_storeu_ps(v.lower + p, lower);
    }
    __m128 next = _mm_add_ps(lambda, delta);
    // As the row-order test: lower first, then upper; a NaN is inside.
    const __m128 below = _mm_cmpgt_ps(lower, next);
    const __m128 above = _mm_cmpgt_ps(next, upper);
    next = select(below, lower, select(above, upper, next));
    delta = _mm_sub_ps(next, lambda);
    _mm_storeu_ps(v.multiplier + p, next);
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), delta);
    const int finite = _mm_movemask_ps(_mm_cmple_ps(magnitude, _mm_set1_ps(3.4028235e38f)));
    if (__builtin_expect(finite != 15, 0)) {
        for (int l = 0; l < 4; ++l)
            if (!((finite >> l) & 1) && (kinds[l] & 3u) != 3u) return false;
    }
    if (anyKind & ReadsFirst) first.Store(pointers, kinds, ReadsFirst, delta, v.B, p);
    if (anyKind & ReadsSecond) second.Store(pointers + 1, kinds, ReadsSecond, delta, v.B + 3, p);
    return true;
}
#endif

}  // namespace

// Why regrouping keeps every result: a visit reads its own multiplier, the
// multiplier of the row bounding it and the accumulators of its two bodies,
// and writes its multiplier, its bounds and those accumulators. Rows that
// share none of these commute, so any order that keeps the row order among
// rows sharing one gives the same floats. A side whose inverse-mass row is
// all zero adds delta * ±0 to its accumulator: with a finite delta that
// leaves it as it was (accumulators start at +0 and sums from +0 never give
// -0), so an accumulator only such sides touch (the static body's) is
// read-only, binds no order, and what a row reads from it is the same in
// every sweep. Only a delta that is not finite writes there (a NaN); the
// sweeps then start over in row order.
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

    // What each row does with its sides, and its level: one past the last
    // row sharing something with it.
    m_resourceLevels.assign(slotCount + rowCount, 0);
    m_rowLevels.resize(rowCount);
    m_rowKinds.resize(rowCount);
    uint32_t levels = 0;
    for (uint32_t i = 0; i < rowCount; ++i) {
        const float* B = &m_inverseMassRows[6 * static_cast<size_t>(i)];
        size_t resources[4];
        int count = 0;
        uint32_t kind = 0;
        const int32_t slot1 = m_sideSlots[2 * static_cast<size_t>(i)];
        const int32_t slot2 = m_sideSlots[2 * static_cast<size_t>(i) + 1];
        if (slot1 >= 0 && m_slotWritten[static_cast<size_t>(slot1)]) {
            resources[count++] = static_cast<size_t>(slot1);
            kind |= ReadsFirst;
        }
        if (slot2 >= 0 && m_slotWritten[static_cast<size_t>(slot2)]) {
            if (slot2 != slot1) resources[count++] = static_cast<size_t>(slot2);
            kind |= ReadsSecond;
        }
        if (m_rowAccumulators[2 * static_cast<size_t>(i)] == m_rowAccumulators[2 * static_cast<size_t>(i) + 1])
            kind |= SameSides;
        for (int k = 0; k < 6; ++k)
            if (B[k] != 0.0f) kind |= 1u << (WriteMaskShift + k);
        resources[count++] = slotCount + i;
        const int32_t dependency = m_records[i].dependencyIndex;
        if (dependency >= 0 && static_cast<uint32_t>(dependency) < rowCount && static_cast<uint32_t>(dependency) != i)
            resources[count++] = slotCount + static_cast<size_t>(dependency);
        uint32_t level = 0;
        for (int r = 0; r < count; ++r) level = std::max(level, m_resourceLevels[resources[r]]);
        ++level;
        for (int r = 0; r < count; ++r) m_resourceLevels[resources[r]] = level;
        m_rowLevels[i] = level;
        m_rowKinds[i] = kind;
        levels = std::max(levels, level);
    }

    // Rows that mostly wait for each other gain nothing from regrouping; a
    // world like that stays so for a while, so the next few solves keep row
    // order without looking (the floats are the same either way).
    if (levels > rowCount / 2) {
        m_rowOrderSolves = RowOrderSolvesAfterSerial;
        return false;
    }

    // Rows by level, in row order within one.
    m_levelStarts.assign(static_cast<size_t>(levels) + 2, 0);
    for (uint32_t i = 0; i < rowCount; ++i) ++m_levelStarts[m_rowLevels[i] + 1];
    for (uint32_t level = 1; level <= levels + 1; ++level) m_levelStarts[level] += m_levelStarts[level - 1];
    m_levelBounds.assign(m_levelStarts.begin() + 1, m_levelStarts.end());
    m_scheduleOrder.resize(rowCount);
    m_schedulePlace.resize(rowCount);
    for (uint32_t i = 0; i < rowCount; ++i) {
        const uint32_t place = m_levelStarts[m_rowLevels[i]]++;
        m_scheduleOrder[place] = i;
        m_schedulePlace[i] = place;
    }

    // The rows' fields in visiting order.
    if (m_scheduledStride < rowCount) {
        m_scheduledStride = rowCount;
        m_scheduledFloats.assign(FieldCount * m_scheduledStride, 0.0f);
    }
    m_scheduledDependencies.resize(rowCount);
    m_scheduledKinds.resize(rowCount);
    m_scheduledAccumulators.resize(2 * static_cast<size_t>(rowCount));
    float* fields[FieldCount];
    for (size_t f = 0; f < FieldCount; ++f) fields[f] = ScheduledArray(f);
    for (uint32_t place = 0; place < rowCount; ++place) {
        const uint32_t i = m_scheduleOrder[place];
        const float* J = &m_jacobian[6 * static_cast<size_t>(i)];
        const float* B = &m_inverseMassRows[6 * static_cast<size_t>(i)];
        for (int k = 0; k < 6; ++k) {
            fields[FieldJacobian + k][place] = J[k];
            fields[FieldInverseMassRow + k][place] = B[k];
        }
        fields[FieldTarget][place] = m_target[i];
        fields[FieldDamping][place] = m_inverseDiagonal[i];
        fields[FieldCoefficient][place] = m_records[i].coefficient;
        fields[FieldMultiplier][place] = m_multipliers[i];
        fields[FieldLower][place] = m_lowerBounds[i];
        fields[FieldUpper][place] = m_upperBounds[i];
        const int32_t dependency = m_records[i].dependencyIndex;
        m_scheduledDependencies[place] = dependency >= 0 && static_cast<uint32_t>(dependency) < rowCount
                                             ? static_cast<int32_t>(m_schedulePlace[static_cast<size_t>(dependency)])
                                             : -1;
        float* a1 = m_rowAccumulators[2 * static_cast<size_t>(i)];
        float* a2 = m_rowAccumulators[2 * static_cast<size_t>(i) + 1];
        m_scheduledAccumulators[2 * static_cast<size_t>(place)] = a1;
        m_scheduledAccumulators[2 * static_cast<size_t>(place) + 1] = a2;
        m_scheduledKinds[place] = m_rowKinds[i];
        // A read-only side's share of the row, the same in every sweep.
        fields[FieldTerm1][place] = J[0] * a1[0] + J[1] * a1[1] + J[2] * a1[2];
        fields[FieldTerm2][place] = J[3] * a2[0] + J[4] * a2[1] + J[5] * a2[2];
    }
    return true;
}

bool ConstraintSolver::SweepScheduled() {
    const uint32_t rowCount = m_rowCount;
    if (m_rowOrderSolves > 0) {
        --m_rowOrderSolves;
        return false;
    }
    if (!ScheduleRows()) return false;
    // The sweeps change accumulators in place; a start over in row order
    // needs them as they were.
    m_accumulatorCheckpoint.assign(m_accumulators.begin(), m_accumulators.end());
    const float fixedCheckpoint[3] = {m_fixedAccumulator[0], m_fixedAccumulator[1], m_fixedAccumulator[2]};

    ScheduledView view;
    for (int k = 0; k < 6; ++k) {
        view.J[k] = ScheduledArray(FieldJacobian + static_cast<size_t>(k));
        view.B[k] = ScheduledArray(FieldInverseMassRow + static_cast<size_t>(k));
    }
    view.target = ScheduledArray(FieldTarget);
    view.damping = ScheduledArray(FieldDamping);
    view.coefficient = ScheduledArray(FieldCoefficient);
    view.multiplier = ScheduledArray(FieldMultiplier);
    view.lower = ScheduledArray(FieldLower);
    view.upper = ScheduledArray(FieldUpper);
    view.term1 = ScheduledArray(FieldTerm1);
    view.term2 = ScheduledArray(FieldTerm2);
    view.dependency = m_scheduledDependencies.data();
    view.kind = m_scheduledKinds.data();
    view.accumulators = m_scheduledAccumulators.data();

    bool poisoned = false;
    for (uint32_t sweep = 0; sweep < m_iterations && !poisoned; ++sweep) {
        uint32_t p = 0;
        for (const uint32_t end : m_levelBounds) {
#if defined(__SSE2__)
            // Groups of four rows of one level, unless a row of the group
            // has one accumulator on both sides (its second side must see
            // the first side's write).
            for (; p + 4 <= end && !poisoned; p += 4) {
                const uint32_t* kind = view.kind + p;
                if (((kind[0] | kind[1] | kind[2] | kind[3]) & SameSides) == 0) {
                    poisoned = !VisitFourRows(view, p);
                } else {
                    for (uint32_t q = p; q < p + 4 && !poisoned; ++q) poisoned = !VisitRow(view, q);
                }
            }
#endif
            for (; p < end && !poisoned; ++p) poisoned = !VisitRow(view, p);
            if (poisoned) break;
        }
    }
    if (poisoned) {
        std::copy(m_accumulatorCheckpoint.begin(), m_accumulatorCheckpoint.end(), m_accumulators.begin());
        for (int k = 0; k < 3; ++k) m_fixedAccumulator[k] = fixedCheckpoint[k];
        return false;
    }
    const float* multipliers = ScheduledArray(FieldMultiplier);
    const float* lowers = ScheduledArray(FieldLower);
    const float* uppers = ScheduledArray(FieldUpper);
    for (uint32_t p = 0; p < rowCount; ++p) {
        const uint32_t i = m_scheduleOrder[p];
        m_multipliers[i] = multipliers[p];
        m_lowerBounds[i] = lowers[p];
        m_upperBounds[i] = uppers[p];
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
    m_scheduledFloats = {};
    m_scheduledStride = 0;
    m_scheduledDependencies = {};
    m_scheduledKinds = {};
    m_scheduledAccumulators = {};
    m_levelBounds = {};
    m_scheduleOrder = {};
    m_schedulePlace = {};
    m_rowLevels = {};
    m_rowKinds = {};
    m_levelStarts = {};
    m_resourceLevels = {};
    m_sideSlots = {};
    m_slotWritten = {};
    m_accumulatorCheckpoint = {};
    m_rowCount = m_rowCapacity = 0;
    m_bodyCount = m_bodyCapacity = 0;
}

}  // namespace Physics2D
