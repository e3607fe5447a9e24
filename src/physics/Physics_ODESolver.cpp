/*
 * Advances a float state vector one step at a time by calling a derivative function, with one
 * subclass per integration method. Every method writes its result into the work array and then
 * copies it to the state. Save writes the state, the work array, the time and the method's extra
 * stage arrays. Load reads the same layout into locals and replaces the integrator only if every
 * array has exactly three entries and the stream never failed.
 */
#include "physics/Physics_ODESolver.h"

#include "core/Core_File.h"

namespace Physics2D {

namespace {

void WriteFloats(Core::File& file, const std::vector<float>& values) {
    // Count first, so the reader can check the length before reading any floats.
    Core::WriteInt32(file, static_cast<int32_t>(values.size()));
    for (float v : values) Core::WriteFloat(file, v);
}

// The array's count must be the body's state size; anything else fails the
// stream before a float is read.
bool ReadFloats(Core::File& file, std::vector<float>& values) {
    int32_t count = 0;
    Core::ReadInt32(file, count);
    if (file.HasFailed() || count != ODESolver::LoadedStateSize) {
        file.SetFailed();
        return false;
    }
    // Only reached for count == 3, so the assign cannot be sized by an unchecked value.
    values.assign(static_cast<size_t>(count), 0.0f);
    for (float& v : values) Core::ReadFloat(file, v);
    return !file.HasFailed();
}

}  // namespace

ODESolver::ODESolver() : m_time(0.0f), m_derivative(nullptr), m_owner(nullptr) {}

ODESolver::ODESolver(DerivativeFunction derivative, const std::vector<float>& initialState, RigidBody* owner)
    : m_state(initialState), m_work(initialState), m_time(0.0f), m_derivative(derivative), m_owner(owner) {}

void ODESolver::SetStateComponent(size_t index, float value) {
    if (index < m_state.size()) m_state[index] = value;
}

void ODESolver::Save(Core::File& file) {
    WriteFloats(file, m_state);
    WriteFloats(file, m_work);
    Core::WriteFloat(file, m_time);
    for (std::vector<float>* extra : ExtraArrays()) WriteFloats(file, *extra);
}

void ODESolver::Load(Core::File& file) {
    std::vector<float> state, work;
    // Starts from the current time so that a failed float read does not leave a stray value
    // behind; the result is discarded on failure anyway.
    float time = m_time;
    if (!ReadFloats(file, state) || !ReadFloats(file, work)) return;
    Core::ReadFloat(file, time);
    const std::vector<std::vector<float>*> extras = ExtraArrays();
    std::vector<std::vector<float>> extraValues(extras.size());
    // The number of extra arrays comes from the method itself: zero for Euler, one for Heun and
    // four for Runge-Kutta. A record saved by a different method therefore fails at the count
    // check or reads into the wrong arrays.
    for (std::vector<float>& values : extraValues)
        if (!ReadFloats(file, values)) return;
    if (file.HasFailed()) return;
    m_state = std::move(state);
    m_work = std::move(work);
    m_time = time;
    for (size_t i = 0; i < extras.size(); ++i) *extras[i] = std::move(extraValues[i]);
}

// Every method ends the same way: the work array becomes the state.
void ODESolverEuler::Solve(float dt) {
    // An integrator built by the default constructor and loaded has no derivative until
    // SetDerivative is called.
    if (!m_derivative) return;
    m_derivative(m_time, m_state.data(), m_work.data(), m_owner);
    // x + dt·f(x): with state 1, slope 2 and dt 0.5 the new state is 2.
    for (size_t i = 0; i < m_work.size(); ++i) m_work[i] = m_work[i] * dt + m_state[i];
    m_state = m_work;
    m_time += dt;
}

void ODESolverHeun::Solve(float dt) {
    if (!m_derivative) return;
    // The loops run over m_work's length, so m_predicted must be at least as long; both are built
    // from the same initial state or loaded as three-entry arrays.
    std::vector<float>& p = m_predicted;
    m_derivative(m_time, m_state.data(), m_work.data(), m_owner);
    for (size_t i = 0; i < m_work.size(); ++i) p[i] = m_work[i] * dt + m_state[i];
    // Evaluated in place: p changes from the predicted state to the slope at that state, which the
    // next line averages with the first slope.
    m_derivative(m_time + dt, p.data(), p.data(), m_owner);
    const float half = dt * 0.5f;
    for (size_t i = 0; i < m_work.size(); ++i) m_work[i] = (p[i] + m_work[i]) * half + m_state[i];
    m_state = m_work;
    m_time += dt;
}

void ODESolverRungeKuttaN4::Solve(float dt) {
    if (!m_derivative) return;
    const float h = dt * 0.5f;
    const size_t n = m_work.size();
    m_derivative(m_time, m_state.data(), m_a.data(), m_owner);
    // m_b and m_c first hold the half-step states and then, after the in-place derivative calls,
    // the slopes there; m_d works the same way at the full step.
    for (size_t i = 0; i < n; ++i) m_b[i] = m_a[i] * h + m_state[i];
    m_derivative(m_time + h, m_b.data(), m_b.data(), m_owner);
    for (size_t i = 0; i < n; ++i) m_c[i] = m_b[i] * h + m_state[i];
    m_derivative(m_time + h, m_c.data(), m_c.data(), m_owner);
    for (size_t i = 0; i < n; ++i) m_d[i] = m_c[i] * dt + m_state[i];
    m_derivative(m_time + dt, m_d.data(), m_d.data(), m_owner);
    const float weight = dt * StageWeight;
    // The classical 1-2-2-1 weighting times dt·StageWeight. The stage arrays keep these slopes and
    // are saved with the integrator.
    for (size_t i = 0; i < n; ++i) m_work[i] = (m_b[i] * 2.0f + m_a[i] + m_c[i] * 2.0f + m_d[i]) * weight + m_state[i];
    m_state = m_work;
    m_time += dt;
}

CORE_IMPLEMENT_OBJECT(ODESolverEuler, "Physics2D::ODESolverEuler")
CORE_IMPLEMENT_OBJECT(ODESolverHeun, "Physics2D::ODESolverHeun")
CORE_IMPLEMENT_OBJECT(ODESolverRungeKuttaN4, "Physics2D::ODESolverRungeKuttaN4")

}  // namespace Physics2D
