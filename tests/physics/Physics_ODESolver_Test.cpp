/*
 * Checks the explicit integrators: Euler and Heun agree on a constant slope, Runge-Kutta's stage
 * weights add up to slightly more than one in single precision, and an integrator without a
 * derivative does not advance. Their Save/Load records have fixed sizes, round-trip byte for byte,
 * and reject damaged input without touching the target. Make builds each solver from a derivative
 * function and a starting state, with no body attached. ConstantSlope writes three components and
 * UnitSlope one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/Core_File.h"
#include "physics/Physics_ODESolver.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace Physics2D;

// The slopes are 0.5, 0 and -1, so a step of 0.1 from (1, 2, 3) must land on (1.05, 2, 2.9).
void ConstantSlope(float, const float*, float* output, RigidBody*) {
    output[0] = 0.5f;
    output[1] = 0.0f;
    output[2] = -1.0f;
}

// Writes only the first component, so it suits only one-component states.
void UnitSlope(float, const float*, float* output, RigidBody*) { output[0] = 1.0f; }

template <class Solver>
Core::SmartPointer<ODESolver> Make(DerivativeFunction derivative, std::vector<float> state) {
    return Core::SmartPointer<ODESolver>(new Solver(derivative, state, nullptr));
}

TEST(Integrators, EulerAndHeunStepAConstantSlopeAlike) {
    for (auto solver : {Make<ODESolverEuler>(&ConstantSlope, {1, 2, 3}), Make<ODESolverHeun>(&ConstantSlope, {1, 2, 3})}) {
        solver->Solve(0.1f);
        EXPECT_FLOAT_EQ(solver->GetState()[0], 1.05f) << solver->GetClassName();
        EXPECT_FLOAT_EQ(solver->GetState()[1], 2.0f);
        EXPECT_FLOAT_EQ(solver->GetState()[2], 2.9f);
        EXPECT_FLOAT_EQ(solver->GetTime(), 0.1f);
    }
}

TEST(Integrators, RungeKuttaWeightsAddUpToSlightlyMoreThanOne) {
    auto solver = Make<ODESolverRungeKuttaN4>(&UnitSlope, {0});
    solver->Solve(1.0f);
    // Four stages weighted by the single-precision 0.166667, not by 1/6.
    EXPECT_EQ(solver->GetState()[0], 6.0f * 0.166667f);
    EXPECT_NE(solver->GetState()[0], 1.0f);
    EXPECT_NEAR(solver->GetState()[0], 1.000002f, 1e-7f);
    EXPECT_EQ(solver->GetTime(), 1.0f);
}

TEST(Integrators, WithoutDerivativeNothingMoves) {
    // A default-constructed solver has no derivative and an empty state, so Solve leaves both the
    // state and the time unchanged.
    ODESolverEuler solver;
    solver.Solve(1.0f);
    EXPECT_TRUE(solver.GetState().empty());
    EXPECT_EQ(solver.GetTime(), 0.0f);
}

// Record sizes: arrays are a count and floats; Heun adds one array,
// Runge-Kutta four.
TEST(Integrators, RecordsHaveTheirSizesAndRoundTrip) {
    struct Case {
        Core::SmartPointer<ODESolver> solver;
        size_t bytes;
    };
    // A three-float array takes 16 bytes: a 4-byte count plus 12 bytes of floats. Heun's 52 is
    // Euler's 36 plus one such array, and Runge-Kutta adds four of them, for 100.
    const Case cases[] = {
        {Make<ODESolverEuler>(&ConstantSlope, {1, 2, 3}), 16 + 16 + 4},
        {Make<ODESolverHeun>(&ConstantSlope, {1, 2, 3}), 52},
        {Make<ODESolverRungeKuttaN4>(&ConstantSlope, {1, 2, 3}), 16 + 16 + 4 + 4 * 16},
    };
    for (const Case& c : cases) {
        // Stepping first means the saved time and state are no longer the starting ones.
        c.solver->Solve(0.25f);
        Core::MemoryFile saved;
        c.solver->Save(saved);
        EXPECT_EQ(static_cast<size_t>(saved.GetBuffer().GetSize()), c.bytes) << c.solver->GetClassName();

        // The copy is made by class name, as loading makes it, and must then save the identical
        // bytes.
        Core::ObjectPointer loaded(Core::CreateObjectByName(c.solver->GetClassName()));
        ASSERT_TRUE(loaded);
        Core::MemoryFile in(saved.GetBuffer().GetData(), saved.GetBuffer().GetSize());
        loaded->Load(in);
        EXPECT_FALSE(in.HasFailed());
        Core::MemoryFile again;
        loaded->Save(again);
        EXPECT_EQ(PhysicsTest::Bytes(again), PhysicsTest::Bytes(saved)) << c.solver->GetClassName();
    }
}

// A body's integrators have three components: any other array length, or a
// short record, fails the stream and leaves the integrator as it was.
TEST(Integrators, DamagedRecordsFailAndLeaveTheIntegrator) {
    auto source = Make<ODESolverHeun>(&ConstantSlope, {1, 2});
    Core::MemoryFile twoComponents;
    source->Save(twoComponents);

    auto three = Make<ODESolverHeun>(&ConstantSlope, {1, 2, 3});
    Core::MemoryFile whole;
    three->Save(whole);
    const std::vector<uint8_t> bytes = PhysicsTest::Bytes(whole);
    std::vector<uint8_t> huge = bytes;
    // Overwrites the leading count bytes, so the stored array length no longer matches three
    // components.
    huge[0] = 0xFF, huge[1] = 0xFF, huge[2] = 0xFF, huge[3] = 0x7F;

    const std::vector<std::vector<uint8_t>> damaged = {
        PhysicsTest::Bytes(twoComponents),
        std::vector<uint8_t>(bytes.begin(), bytes.end() - 1),
        huge,
    };
    for (const auto& record : damaged) {
        // A fresh target for each record, so every failure is checked against the same starting
        // state (7, 8, 9).
        ODESolverHeun target(&ConstantSlope, {7, 8, 9}, nullptr);
        Core::MemoryFile in(record.data(), static_cast<int32_t>(record.size()));
        target.Load(in);
        EXPECT_TRUE(in.HasFailed());
        EXPECT_EQ(target.GetState(), (std::vector<float>{7, 8, 9}));
        target.Solve(1.0f);  // still whole enough to step
        // 7 + 1.0 × 0.5 = 7.5: the kept state and derivative still integrate normally after the
        // failed load.
        EXPECT_FLOAT_EQ(target.GetState()[0], 7.5f);
    }
}

}  // namespace
