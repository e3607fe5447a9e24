#pragma once
// The integrators that advance a rigid body's velocity and position: a state
// vector of floats, the integrator's own time and a derivative supplied by
// the body. Three methods share the base: explicit Euler, Heun's
// predictor-corrector and classical fourth-order Runge-Kutta.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"

namespace Physics2D {

class RigidBody;

// Writes the derivative of state into output; state and output may be the
// same array. A body's state has three components.
using DerivativeFunction = void (*)(float time, const float* state, float* output, RigidBody* owner);

// Codes a body uses to choose the method of both of its integrators.
enum IntegratorKind : int32_t {
    INTEGRATOR_EULER = 0,  // any value not listed below is Euler as well
    INTEGRATOR_HEUN = 1,
    INTEGRATOR_RUNGE_KUTTA = 2,
    INTEGRATOR_NONE = 3,
};

class ODESolver : public Core::Object {
public:
    // Arrays a loaded integrator must have: the three components of a body.
    static constexpr int32_t LoadedStateSize = 3;

    ODESolver();
    ODESolver(DerivativeFunction derivative, const std::vector<float>& initialState, RigidBody* owner);

    // One step of dt: the state advances and the time grows by dt. Without a
    // derivative (an integrator made for loading that never was) nothing
    // happens.
    virtual void Solve(float dt) = 0;

    void SetDerivative(DerivativeFunction derivative) { m_derivative = derivative; }
    void SetOwner(RigidBody* owner) { m_owner = owner; }
    RigidBody* GetOwner() const { return m_owner; }
    const std::vector<float>& GetState() const { return m_state; }
    // Ignored for an index outside the state.
    void SetStateComponent(size_t index, float value);
    float GetTime() const { return m_time; }

    // State, work, time, then the method's own arrays; every array is an
    // int32 count and that many floats.
    void Save(Core::File& file) override;
    // Reads the same form. Every array must have LoadedStateSize entries;
    // otherwise the stream fails and the integrator stays as it was.
    void Load(Core::File& file) override;

protected:
    // The method's own arrays, all as long as the state.
    virtual std::vector<std::vector<float>*> ExtraArrays() { return {}; }

    std::vector<float> m_state;
    std::vector<float> m_work;
    float m_time;
    DerivativeFunction m_derivative;
    RigidBody* m_owner;
};

class ODESolverEuler : public ODESolver {
    CORE_DECLARE_OBJECT(ODESolverEuler)
public:
    ODESolverEuler() = default;
    ODESolverEuler(DerivativeFunction derivative, const std::vector<float>& initialState, RigidBody* owner)
        : ODESolver(derivative, initialState, owner) {}
    void Solve(float dt) override;
};

class ODESolverHeun : public ODESolver {
    CORE_DECLARE_OBJECT(ODESolverHeun)
public:
    ODESolverHeun() = default;
    ODESolverHeun(DerivativeFunction derivative, const std::vector<float>& initialState, RigidBody* owner)
        : ODESolver(derivative, initialState, owner), m_predicted(initialState) {}
    void Solve(float dt) override;

protected:
    std::vector<std::vector<float>*> ExtraArrays() override { return {&m_predicted}; }

private:
    std::vector<float> m_predicted;
};

class ODESolverRungeKuttaN4 : public ODESolver {
    CORE_DECLARE_OBJECT(ODESolverRungeKuttaN4)
public:
    // The single-precision weight of the four stages, not exactly 1/6: the
    // weights add up to 1.000002.
    static constexpr float StageWeight = 0.166667f;

    ODESolverRungeKuttaN4() = default;
    ODESolverRungeKuttaN4(DerivativeFunction derivative, const std::vector<float>& initialState, RigidBody* owner)
        : ODESolver(derivative, initialState, owner),
          m_a(initialState),
          m_b(initialState),
          m_c(initialState),
          m_d(initialState) {}
    void Solve(float dt) override;

protected:
    std::vector<std::vector<float>*> ExtraArrays() override { return {&m_a, &m_b, &m_c, &m_d}; }

private:
    std::vector<float> m_a, m_b, m_c, m_d;
};

}  // namespace Physics2D
