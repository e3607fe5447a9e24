#pragma once
// The values every physics engine and rigid body of the process shares: the
// step of the pass in progress, the scale between the interface's units and
// the engine's, the thresholds, and the static body that stands in for a
// missing side of a constraint. One set for the whole program: a second
// engine sees and changes the same values.

namespace Physics2D {

class RigidBody;

struct ProgramValues {
    // The largest float; the bound of unbounded constraint rows.
    float plusInfinity = 3.4028235e38f;
    // min(dt, maximum step) of the pass in progress.
    float simulationStep = 0.0f;
    // 1 / step, or 0 when the pass was given dt 0.
    float simulationInverseStep = 0.0f;
    float maximumSimulationStep = 0.02f;
    // Interface velocities and forces times the scale are engine units.
    float scale = 1.0f;
    // Velocity components no larger than this read as 0 after integration.
    float epsilon = 1e-10f;
    // Radians per second; times the scale it bounds every angular velocity.
    float angularSpeedLimit = 6.2831855f;
    // Holds no reference: the engine that set it owns the body and clears
    // the slot when it goes.
    RigidBody* staticBody = nullptr;
};

inline constinit ProgramValues g_programValues{};

}  // namespace Physics2D
