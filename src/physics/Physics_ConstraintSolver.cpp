#include "physics/Physics_ConstraintSolver.h"

#include <algorithm>

namespace Physics2D {

ConstraintSolver::ConstraintSolver()
    : m_iterations(DefaultIterations),
      m_warmStart(0),
      m_relaxation(1.0f),
      m_rowCount(0),
      m_rowCapacity(0),
      m_bodyCount(0),
      m_bodyCapacity(0),
      m_positionPass(0) {}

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

void ConstraintSolver::Solve() {}

void ConstraintSolver::Release() {
    for (std::vector<float>* array : {&m_jacobian, &m_inverseMassRows, &m_bias, &m_softness, &m_inverseDiagonal,
                                      &m_target, &m_lowerBounds, &m_upperBounds, &m_multipliers, &m_accumulators}) {
        array->clear();
        array->shrink_to_fit();
    }
    m_records.clear();
    m_records.shrink_to_fit();
    m_rowCount = m_rowCapacity = 0;
    m_bodyCount = m_bodyCapacity = 0;
}

}  // namespace Physics2D
