/*
 * Checks the forces that act on a rigid body and the Forces list that holds them: how slot ids are
 * reused, how time to live ends a force, how each kind works out its force and torque from the
 * body it is bound to, and how copies and the registry make forces. A body's AddForce binds a
 * force, and the force is unbound when the body goes away. While a force is bound, Update reads
 * the body's mass, velocity or pose.
 */
#include <gtest/gtest.h>

#include "physics/Physics_Force.h"
#include "physics/Physics_Forces.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace Physics2D;
using PhysicsTest::MakeBody;

class Forces_ : public PhysicsTest::PhysicsFixture {};

Core::SmartPointer<Force> Constant(float x, float y, float timeToLive = 0.0f) {
    return Core::SmartPointer<Force>(new ConstantForce(Math::Vector2D(x, y), timeToLive));
}

TEST_F(Forces_, IdsReuseTheMostRecentlyFreedSlot) {
    Forces list;
    EXPECT_EQ(list.AddForce(Constant(1, 0)), 0u);
    EXPECT_EQ(list.AddForce(Constant(2, 0)), 1u);
    EXPECT_EQ(list.AddForce(Constant(3, 0)), 2u);
    // Removing 0 and then 2 leaves 2 on top of the free stack, so the next two adds get 2 and then
    // 0.
    EXPECT_TRUE(list.RemoveForce(0));
    EXPECT_TRUE(list.RemoveForce(2));
    EXPECT_FALSE(list.RemoveForce(2));  // already empty
    EXPECT_FALSE(list.RemoveForce(3));  // beyond the slots
    EXPECT_EQ(list.AddForce(Constant(4, 0)), 2u);
    EXPECT_EQ(list.AddForce(Constant(5, 0)), 0u);
    // A null force gets no slot; NO_FORCE_ID marks the refusal.
    EXPECT_EQ(list.AddForce(Core::SmartPointer<Force>()), NO_FORCE_ID);
    EXPECT_FALSE(list.RemoveForce(NO_FORCE_ID));
    EXPECT_TRUE(list.RemoveAllForces());
    // RemoveAllForces empties the slots without shrinking the list, and their ids go onto the free
    // stack.
    EXPECT_EQ(list.GetSlots().size(), 3u);
    EXPECT_EQ(list.AddForce(Constant(6, 0)), 2u);  // the last slot emptied is on top
}

TEST_F(Forces_, TimeToLiveEndsAForceAfterItsLastContribution) {
    struct Case {
        float timeToLive;
        int contributingSteps;  // of six steps of 0.25
    };
    // With steps of 0.25, a time to live of 0.5 covers two evaluations. A time to live of 0 or a
    // negative value sets no limit, so all six steps count.
    for (const Case c : {Case{0.5f, 2}, Case{0.0f, 6}, Case{-1.0f, 6}}) {
        Forces list;
        const uint32_t id = list.AddForce(Constant(1, 0, c.timeToLive));
        int steps = 0;
        for (int i = 0; i < 6; ++i) {
            Math::Vector2D sum;
            float torque = 0.0f;
            list.Evaluate(0.25f, sum, torque);
            if (sum.x == 1.0f) ++steps;
        }
        EXPECT_EQ(steps, c.contributingSteps) << c.timeToLive;
        if (c.contributingSteps == 2) {
            EXPECT_EQ(list.GetForce(id), nullptr);
            EXPECT_EQ(list.AddForce(Constant(2, 0)), id);  // the freed slot is next
        }
    }
}

TEST_F(Forces_, ABodyTakesANegativeTimeToLiveAsZero) {
    auto body = MakeBody();
    auto force = Constant(1, 0, -1.0f);
    body->AddForce(force);
    // AddForce stores a negative time to live as 0, which the list treats as no limit.
    EXPECT_EQ(force->GetTimeToLive(), 0.0f);
    EXPECT_EQ(force->GetBody(), body.Get());
}

TEST_F(Forces_, GravityIsMassTimesDirectionTimesMagnitude) {
    auto body = MakeBody(2.0f);
    Core::SmartPointer<Force> gravity(new GravityForce(Math::Vector2D(0, -1), 9.8f));
    Core::SmartPointer<Force> none(new GravityForce(Math::Vector2D(0, 0), 9.8f));
    Core::SmartPointer<Force> slanted(new GravityForce(Math::Vector2D(3, 4), 1.0f));
    for (auto& f : {gravity, none, slanted}) body->AddForce(f);
    for (auto& f : {gravity, none, slanted}) f->Update(0.02f);
    EXPECT_EQ(gravity->GetEvaluatedForce(), Math::Vector2D(0.0f, -19.6f));
    EXPECT_EQ(none->GetEvaluatedForce(), Math::Vector2D(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(slanted->GetEvaluatedForce().x, 1.2f);  // normalised (0.6, 0.8) x 2
    EXPECT_FLOAT_EQ(slanted->GetEvaluatedForce().y, 1.6f);
    EXPECT_EQ(gravity->GetEvaluatedTorque(), 0.0f);

    // Unbound, gravity and drag keep their last results.
    gravity->Initialize(nullptr);
    gravity->Update(0.02f);
    EXPECT_EQ(gravity->GetEvaluatedForce(), Math::Vector2D(0.0f, -19.6f));
}

TEST_F(Forces_, DragOpposesVelocityAndTurningInDegrees) {
    auto body = MakeBody();
    body->SetVelocity(Math::Vector2D(10, 0));
    body->SetAngularVelocity(180.0f);  // pi radians per second
    Core::SmartPointer<Force> drag(new DragForce(0.5f, 0.1f));
    body->AddForce(drag);
    drag->Update(0.02f);
    // The drag force is -0.5 times the velocity (10, 0). The torque is -0.1 times the turning rate
    // in degrees, so 180 degrees per second gives -18.
    EXPECT_EQ(drag->GetEvaluatedForce(), Math::Vector2D(-5.0f, 0.0f));
    EXPECT_NEAR(drag->GetEvaluatedTorque(), -18.0f, 1e-4f);
}

TEST_F(Forces_, ABoundForceFollowsItsBody) {
    auto body = MakeBody(1.0f, 0.0f, INTEGRATOR_EULER, nullptr, Math::Vector2D(0, 0));
    body->SetPosition(Math::Vector2D(10, 0));
    Core::SmartPointer<Force> force(new ConstantForce(Math::Vector2D(0, 1), 0.0f));
    // The force's point is fixed in the body's frame when it is bound: 12 - 10 gives a local x of
    // 2.
    force->SetPosition(Math::Vector2D(12, 0));
    body->AddForce(force);
    EXPECT_FLOAT_EQ(force->GetLocalPoint().x, 2.0f);
    body->SetPosition(Math::Vector2D(20, 5));
    // Turning the body by 90 degrees swings the local point (2, 0) to (0, 2), so the force sits at
    // (20, 7) with an arm whose y is 2.
    body->SetOrientation(90.0f);
    force->Update(0.0f);
    EXPECT_NEAR(force->GetPosition().x, 20.0f, 1e-4f);
    EXPECT_NEAR(force->GetPosition().y, 7.0f, 1e-4f);
    EXPECT_NEAR(force->GetArm().y, 2.0f, 1e-4f);
}

TEST_F(Forces_, CopiesAreUnboundDuplicatesOfTheirKind) {
    auto body = MakeBody();
    Core::SmartPointer<Force> gravity(new GravityForce(Math::Vector2D(1, 0), 3.0f));
    gravity->SetTimeToLive(2.0f);
    body->AddForce(gravity);
    gravity->Update(0.5f);
    // The copy keeps the force's kind, time, time to live and settings, but it is unbound and has
    // no evaluated force.
    Core::SmartPointer<Force> copy(static_cast<Force*>(gravity->CreateInstance()));
    EXPECT_STREQ(copy->GetClassName(), "Physics2D::GravityForce");
    EXPECT_EQ(copy->GetBody(), nullptr);
    EXPECT_EQ(copy->GetTime(), 0.5f);
    EXPECT_EQ(copy->GetTimeToLive(), 2.0f);
    EXPECT_EQ(copy->GetEvaluatedForce(), Math::Vector2D());
    EXPECT_EQ(static_cast<GravityForce*>(copy.Get())->GetMagnitude(), 3.0f);
    EXPECT_EQ(static_cast<GravityForce*>(copy.Get())->GetDirection(), Math::Vector2D(1, 0));
}

// A force that outlives its body's list (held elsewhere) is unbound rather
// than left pointing at the dead body.
TEST_F(Forces_, AForceOutlivingItsBodyIsUnbound) {
    Core::SmartPointer<Force> gravity(new GravityForce());
    {
        auto body = MakeBody();
        body->AddForce(gravity);
        EXPECT_EQ(gravity->GetBody(), body.Get());
    }
    EXPECT_EQ(gravity->GetBody(), nullptr);
    gravity->Update(0.02f);  // evaluates nothing, touches nothing
}

TEST_F(Forces_, TheRegistryMakesEachKind) {
    for (const char* name : {"Physics2D::ConstantForce", "Physics2D::GravityForce", "Physics2D::DragForce"}) {
        Core::ObjectPointer object(Core::CreateObjectByName(name));
        ASSERT_TRUE(object) << name;
        EXPECT_STREQ(object->GetClassName(), name);
    }
    // A force made by the registry carries gravity's default direction (0, -1) and magnitude 9.8.
    Core::SmartPointer<GravityForce> gravity(static_cast<GravityForce*>(Core::CreateObjectByName("Physics2D::GravityForce")));
    EXPECT_EQ(gravity->GetDirection(), Math::Vector2D(0, -1));
    EXPECT_EQ(gravity->GetMagnitude(), 9.8f);
    // The Force base is not registered, so nothing is created under its name.
    EXPECT_EQ(Core::CreateObjectByName("Physics2D::Force"), nullptr);
}

}  // namespace
