#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "physics/Physics_ConstraintSolver.h"
#include "physics/Physics_Contact.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_PhysicsEngine.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace Physics2D;
using PhysicsTest::CallbackLog;
using PhysicsTest::MakeBody;

class Solver : public PhysicsTest::PhysicsFixture {};

// The contact builder of these tests: whatever the test puts in `add`.
struct Builder {
    std::function<void(PhysicsEngine&)> add;
    static void Update(PhysicsEngine* engine, void* data) {
        Builder* builder = static_cast<Builder*>(data);
        if (builder->add) builder->add(*engine);
    }
    void Install(PhysicsEngine& engine) {
        engine.SetContactListUpdate(&Builder::Update);
        engine.SetContactListUpdateData(this);
    }
};

Core::SmartPointer<Contact> Floor(float penetration, float restitution, float friction) {
    return Core::SmartPointer<Contact>(new Contact(Math::Vector2D(0, 0), Math::Vector2D(0, 1), Math::Vector2D(0, 0),
                                                   Math::Vector2D(0, 0), penetration, restitution, friction, 0));
}

// A body of mass 1 at the origin hits the floor with the game's scale: the
// position pass lists the contact, the next velocity pass bounces the body
// back with the restitution's share of its speed and lets friction take off
// at most |friction| times the normal impulse sideways.
TEST_F(Solver, ABodyBouncesOffTheFloorWithFriction) {
    const struct {
        Math::Vector2D velocity;
        float friction;
        Math::Vector2D after;
    } cases[] = {
        {{0.0f, -2.0f}, 0.5f, {0.0f, 0.6f}},
        {{1.0f, -2.0f}, 0.5f, {0.0f, 0.6f}},   // friction stops the slide
        {{1.0f, -2.0f}, 0.2f, {0.48f, 0.6f}},  // and here only slows it
        {{1.0f, -2.0f}, -0.2f, {0.48f, 0.6f}},
    };
    for (const auto& c : cases) {
        PhysicsEngine engine;
        engine.SetScale(15.0f);
        const uint32_t id = engine.AddRigidBody(MakeBody(1.0f));
        engine.SetRigidBodyVelocity(id, c.velocity);
        Builder builder{[&](PhysicsEngine& e) { e.AddContact(id, 0, Floor(0.0f, 0.3f, c.friction)); }};
        builder.Install(engine);
        engine.PostCollisionUpdate(0.02f);
        builder.add = nullptr;
        engine.Update(0.02f);
        Math::Vector2D velocity;
        ASSERT_TRUE(engine.GetRigidBodyVelocity(id, velocity));
        EXPECT_NEAR(velocity.x, c.after.x, 1e-5f) << c.friction;
        EXPECT_NEAR(velocity.y, c.after.y, 1e-5f) << c.friction;
        if (c.velocity.x == 0.0f) {
            EXPECT_NEAR(engine.GetRigidBody(id)->GetPosition().y, 0.18f, 1e-5f);
        }
        // The multipliers of the velocity pass: the normal impulse, then the
        // friction within its bound.
        const ConstraintSolver& solver = engine.GetSolver();
        ASSERT_EQ(solver.GetRowCount(), 2u);
        const float normal = solver.GetMultiplier(0);
        EXPECT_FLOAT_EQ(normal, 1950.0f);
        EXPECT_LE(std::fabs(solver.GetMultiplier(1)), std::fabs(c.friction) * normal * 1.000001f);
    }
}

// A contact that is already separating gets no normal impulse, and then its
// friction gets none either, whatever the sliding speed.
TEST_F(Solver, FrictionNeedsANormalImpulse) {
    PhysicsEngine engine;
    const uint32_t id = engine.AddRigidBody(MakeBody(1.0f));
    engine.SetRigidBodyVelocity(id, Math::Vector2D(5.0f, 1.0f));
    engine.AddContact(id, 0, Floor(0.0f, 0.0f, 1.0f));
    engine.Update(0.02f);
    EXPECT_EQ(engine.GetSolver().GetMultiplier(0), 0.0f);
    EXPECT_EQ(engine.GetSolver().GetMultiplier(1), 0.0f);
    Math::Vector2D velocity;
    engine.GetRigidBodyVelocity(id, velocity);
    EXPECT_EQ(velocity, Math::Vector2D(5.0f, 1.0f));
}

// A row no body can answer (both sides static) has a zero diagonal: its
// multiplier stays where it started and no accumulator moves, however large
// its bias.
TEST_F(Solver, ARowWithoutAnswerKeepsItsMultiplier) {
    PhysicsEngine engine;
    auto wall = MakeBody(0.0f);  // mass 0: immovable like the static body
    const uint32_t id = engine.AddRigidBody(wall);
    engine.AddContact(id, 0, Floor(5.0f, 1.0f, 1.0f));
    wall->SetVelocity(Math::Vector2D(0.0f, -100.0f));
    engine.Update(0.02f);
    EXPECT_EQ(engine.GetSolver().GetMultiplier(0), 0.0f);
    EXPECT_EQ(engine.GetSolver().GetMultiplier(1), 0.0f);
    EXPECT_EQ(wall->GetVelocity(), Math::Vector2D(0.0f, -100.0f));
}

// The position pass moves the bodies of its contacts by step² times the
// solver's result, which removes the penetration, and tells the owner
// through the old-position callback only; the integrators keep their state.
TEST_F(Solver, ThePositionPassPushesOutThePenetration) {
    PhysicsEngine engine;
    CallbackLog log;
    auto body = MakeBody(1.0f, 0.0f, INTEGRATOR_EULER, &log);
    const uint32_t id = engine.AddRigidBody(body);
    const int positionCalls = log.positionCalls;
    Builder builder{[&](PhysicsEngine& e) { e.AddContact(id, 0, Floor(0.25f, 0.0f, 0.5f)); }};
    builder.Install(engine);
    engine.PostCollisionUpdate(0.05f);  // the step is clamped to 0.02
    EXPECT_FLOAT_EQ(body->GetPosition().y, 0.25f);
    EXPECT_EQ(log.oldPositionCalls, 1);
    EXPECT_EQ(log.positionCalls, positionCalls);
    EXPECT_EQ(body->GetPositionIntegrator()->GetState()[1], 0.0f);
    EXPECT_EQ(body->GetAccumulator(), nullptr);
    EXPECT_EQ(engine.GetStaticBody()->GetPosition(), Math::Vector2D());
    EXPECT_EQ(g_positionPass, 0);
    // The refresh measured the contact again from where it was listed.
    EXPECT_EQ(engine.GetContacts()[0]->GetPenetration(), 0.0f);

    // With dt 0 the inverse step is 0: nothing is pushed.
    engine.PostCollisionUpdate(0.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 0.25f);
}

// With dt 0 the velocity pass's targets hold only the forces: a body resting
// on the floor under a downward force gets exactly the force cancelled.
TEST_F(Solver, AZeroStepLeavesOnlyTheForcesInTheTarget) {
    PhysicsEngine engine;
    auto body = MakeBody(2.0f);
    const uint32_t id = engine.AddRigidBody(body);
    body->SetVelocity(Math::Vector2D(0.0f, -3.0f));
    uint32_t forceId = 0;
    engine.AddRigidBodyForce(id, new ConstantForce(Math::Vector2D(0.0f, -4.0f), 0.0f), forceId);
    engine.AddContact(id, 0, Floor(0.0f, 1.0f, 0.0f));
    engine.Update(0.0f);
    EXPECT_EQ(engine.GetSimulationInverseStep(), 0.0f);
    // -J·(F/m) = 2 over D = 1/m: the multiplier 4 holds the force.
    EXPECT_FLOAT_EQ(engine.GetSolver().GetMultiplier(0), 4.0f);
}

// Warm start (off unless set) starts a solve from 0.9 times the multipliers
// of the solve before; off, every solve starts from 0 and finds the same.
TEST_F(Solver, WarmStartCarriesScaledMultipliers) {
    for (bool warm : {false, true}) {
        PhysicsEngine engine;
        engine.GetSolver().SetWarmStart(warm);
        engine.SetAccuracy(10);
        const uint32_t id = engine.AddRigidBody(MakeBody(1.0f));
        engine.AddContact(id, 0, Floor(0.0f, 0.0f, 0.0f));
        engine.SetRigidBodyVelocity(id, Math::Vector2D(0.0f, -1.0f));
        engine.Update(0.02f);
        const float first = engine.GetSolver().GetMultiplier(0);
        EXPECT_FLOAT_EQ(first, 50.0f);
        // The body rests now: the second solve needs no impulse of its own,
        // and a warm start adds 0.9 times the first, which the sweep then
        // takes back (the row may pull no more than it pushed).
        engine.Update(0.02f);
        EXPECT_EQ(engine.GetSolver().GetMultiplier(0), 0.0f);
        Math::Vector2D velocity;
        engine.GetRigidBodyVelocity(id, velocity);
        EXPECT_NEAR(velocity.y, 0.0f, 1e-5f) << warm;
    }
}

}  // namespace
