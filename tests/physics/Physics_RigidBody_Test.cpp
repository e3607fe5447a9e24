/*
 * Tests rigid bodies and their mass properties, mostly through the PhysicsFixture. Inverse mass
 * and inertia are derived from mass and inertia, with zero giving zero. A body's matrices turn
 * about its centre of mass. A transform refresh picks a callback by flag. Update ignores tiny
 * velocities and clamps angular speed, and each integrator kind steps semi-implicitly. A body can
 * be copied for a new owner with fresh forces, and saving then loading a body forces the next move
 * to rebuild its matrices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/Physics_Force.h"
#include "physics/Physics_RigidBody.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace Physics2D;
using PhysicsTest::CallbackLog;
using PhysicsTest::MakeBody;

class RigidBody_ : public PhysicsTest::PhysicsFixture {};

TEST(MassPropertiesTest, InversesFollowTheZeroRuleAndCopiesDeriveThemAgain) {
    // Mass 2 and inertia 4 give inverses 1/2 = 0.5 and 1/4 = 0.25; a zero mass or inertia yields
    // inverse 0 rather than infinity.
    const MassProperties a(2.0f, 4.0f, Math::Vector2D(1, 2));
    EXPECT_EQ(a.GetInverseMass(), 0.5f);
    EXPECT_EQ(a.GetInverseInertia(), 0.25f);
    const MassProperties zero(0.0f, 0.0f, Math::Vector2D());
    EXPECT_EQ(zero.GetInverseMass(), 0.0f);
    EXPECT_EQ(zero.GetInverseInertia(), 0.0f);

    MassProperties byHand(2.0f, 4.0f, Math::Vector2D());
    // The stored inverses are set by hand to values that do not match mass and inertia. The copy
    // constructor derives them again (0.5, 0.25), while CopyValuesFrom keeps the stored 7.
    byHand.SetInverseMass(7.0f);
    byHand.SetInverseInertia(9.0f);
    const MassProperties copy(byHand);
    EXPECT_EQ(copy.GetInverseMass(), 0.5f);
    EXPECT_EQ(copy.GetInverseInertia(), 0.25f);
    MassProperties exact;
    exact.CopyValuesFrom(byHand);
    EXPECT_EQ(exact.GetInverseMass(), 7.0f);

    // A body's setter takes the five values as they are.
    auto body = MakeBody();
    body->SetMassProperties(byHand);
    EXPECT_EQ(body->GetMassProperties().GetInverseInertia(), 9.0f);
}

TEST_F(RigidBody_, TransformTurnsAboutTheCentreOfMass) {
    // The fifth argument puts the centre of mass at local (10, 0). The body's position then
    // becomes the world location of that centre, not of the local origin.
    auto body = MakeBody(1.0f, 0.0f, INTEGRATOR_EULER, nullptr, Math::Vector2D(10, 0));
    body->SetPosition(Math::Vector2D(100, 50));
    body->SetOrientation(90.0f);
    const Math::Vector2D atCentre = body->GetMatrix().TransformPoint(Math::Vector2D(10, 0));
    // Local (20, 0) lies 10 past the centre along x. Turning it 90 degrees about the centre at
    // (100, 50) lands it at (100, 60), and the inverse matrix maps that back to (20, 0).
    const Math::Vector2D beyond = body->GetMatrix().TransformPoint(Math::Vector2D(20, 0));
    EXPECT_NEAR(atCentre.x, 100.0f, 1e-4f);
    EXPECT_NEAR(atCentre.y, 50.0f, 1e-4f);
    EXPECT_NEAR(beyond.x, 100.0f, 1e-4f);
    EXPECT_NEAR(beyond.y, 60.0f, 1e-4f);
    EXPECT_NEAR(body->GetCenterOfMass().x, 100.0f, 1e-4f);
    EXPECT_NEAR(body->GetCenterOfMass().y, 50.0f, 1e-4f);
    const Math::Vector2D back = body->GetInverseMatrix().TransformPoint(Math::Vector2D(100, 60));
    EXPECT_NEAR(back.x, 20.0f, 1e-4f);
    EXPECT_NEAR(back.y, 0.0f, 1e-4f);
    EXPECT_NEAR(body->GetOrientation(), 90.0f, 1e-4f);
}

TEST_F(RigidBody_, RefreshTellsOneCallbackByFlag) {
    struct Case {
        bool withPosition;
        uint8_t flag;
        int positionCalls, oldPositionCalls;
    };
    // Each row reads: has a position callback, flag, expected position calls, expected
    // old-position calls. Only a present position callback with flag 0 reaches OnPosition; every
    // other row falls to OnOldPosition once.
    const Case cases[] = {{true, 0, 1, 0}, {true, 1, 0, 1}, {false, 0, 0, 1}, {false, 1, 0, 1}};
    for (const Case& c : cases) {
        CallbackLog log;
        RigidBody body(MassProperties(1, 0, Math::Vector2D()), 0, c.withPosition ? &CallbackLog::OnPosition : nullptr,
                       &CallbackLog::OnOldPosition, &log);
        body.RefreshTransform(c.flag);
        EXPECT_EQ(log.positionCalls, c.positionCalls);
        EXPECT_EQ(log.oldPositionCalls, c.oldPositionCalls);
    }
}

// Velocity components no larger than epsilon read 0 from the body, so the
// position step does not move, while the integrator keeps the small value.
TEST_F(RigidBody_, TinyVelocitiesReadAsRest) {
    for (int32_t kind : {0, 1, 2}) {
        auto body = MakeBody(1.0f, 0.0f, kind);
        body->SetVelocity(Math::Vector2D(5e-11f, 1.0f));
        body->Update(0.02f);
        EXPECT_EQ(body->GetVelocity().x, 0.0f) << kind;
        // State index 0 is the integrator's x velocity, which keeps 5e-11 although the body
        // reports 0.
        EXPECT_EQ(body->GetVelocityIntegrator()->GetState()[0], 5e-11f) << kind;
        EXPECT_EQ(body->GetPosition().x, 0.0f) << kind;
        EXPECT_NEAR(body->GetPosition().y, 0.02f, 1e-6f) << kind;
    }
}

TEST_F(RigidBody_, AngularSpeedIsBoundedByScaleTimesTheLimit) {
    // With scale 15 the clamp is 15 x 2π ≈ 94.2478 rad/s, so 100 rad/s in either direction is cut
    // to that. After 0.01 s the orientation is 0.942478 rad.
    g_programValues.scale = 15.0f;
    for (float sign : {1.0f, -1.0f}) {
        auto body = MakeBody(1.0f, 1.0f);
        body->SetAngularVelocity(sign * 100.0f * RadiansToDegrees);
        body->Update(0.01f);
        EXPECT_NEAR(body->GetAngularVelocityRadians(), sign * 94.2478f, 1e-3f);
        // State index 2 holds the angular velocity, and the clamped value is written back into the
        // integrator.
        EXPECT_EQ(body->GetVelocityIntegrator()->GetState()[2], body->GetAngularVelocityRadians());
        // The position step turned at the clamped speed.
        EXPECT_NEAR(body->GetOrientationRadians(), sign * 0.942478f, 1e-5f);
    }
}

TEST_F(RigidBody_, EachKindIntegratesSemiImplicitly) {
    g_programValues.scale = 1.0f;
    for (int32_t kind : {0, 1, 2, 7}) {
        auto body = MakeBody(2.0f);
        body->AddForce(Core::SmartPointer<Force>(new ConstantForce(Math::Vector2D(4, 0), 0.0f)));
        // Forces must be accumulated before Update, or the step would see no acceleration.
        body->AccumulateForces(0.5f);
        body->Update(0.5f);
        // v = 0 + 4 / 2 x 0.5 = 1; x = 0 + 1 x 0.5 (the new velocity).
        EXPECT_NEAR(body->GetVelocity().x, 1.0f, kind == 2 ? 1e-5f : 0.0f) << kind;
        EXPECT_NEAR(body->GetPosition().x, 0.5f, kind == 2 ? 1e-5f : 0.0f) << kind;
    }
}

// A body without integrators is never integrated, instead of stepping
// through missing integrators; its copy integrates with Euler and still
// reports its kind.
TEST_F(RigidBody_, KindThreeIsNeverIntegratedAndCopiesAsEuler) {
    CallbackLog log;
    auto body = MakeBody(1.0f, 0.0f, INTEGRATOR_NONE, &log);
    body->SetVelocity(Math::Vector2D(3, 0));
    body->Update(1.0f);
    EXPECT_EQ(body->GetPosition(), Math::Vector2D());
    EXPECT_EQ(log.positionCalls, 0);
    // A body of kind INTEGRATOR_NONE is built without a velocity integrator.
    EXPECT_EQ(body->GetVelocityIntegrator(), nullptr);

    CallbackLog copyLog;
    // The copy takes copyLog as its data, so its callbacks never reach the source's log.
    Core::SmartPointer<RigidBody> copy(new RigidBody(*body, &copyLog));
    EXPECT_EQ(copy->GetIntegratorKind(), INTEGRATOR_NONE);
    EXPECT_STREQ(copy->GetVelocityIntegrator()->GetClassName(), "Physics2D::ODESolverEuler");
    copy->Update(1.0f);
    // Velocity 3 over 1 s moves the copy to (3, 0).
    EXPECT_EQ(copy->GetPosition(), Math::Vector2D(3, 0));
    EXPECT_EQ(copyLog.positionCalls, 1);
    EXPECT_EQ(log.positionCalls, 0);
}

TEST_F(RigidBody_, ACopyForANewOwnerDuplicatesMotionAndForces) {
    CallbackLog log;
    auto source = MakeBody(2.0f, 3.0f, INTEGRATOR_HEUN, &log);
    source->SetPosition(Math::Vector2D(4, 5));
    source->SetOrientation(30.0f);
    source->SetVelocity(Math::Vector2D(1, 2));
    Core::SmartPointer<Force> gravity(new GravityForce());
    Core::SmartPointer<Force> drag(new DragForce(0.5f, 0.1f));
    Core::SmartPointer<Force> constant(new ConstantForce(Math::Vector2D(1, 1), 3.0f));
    source->AddForce(gravity);
    source->AddForce(drag);
    source->AddForce(constant);
    source->RemoveForce(1);  // the copy's ids are new, in slot order

    CallbackLog copyLog;
    Core::SmartPointer<RigidBody> copy(new RigidBody(*source, &copyLog));
    // The copy's data pointer is the one passed to the constructor, not the source's.
    EXPECT_EQ(copy->GetData(), &copyLog);
    EXPECT_EQ(copy->GetPosition(), Math::Vector2D(4, 5));
    EXPECT_EQ(copy->GetVelocity(), Math::Vector2D(1, 2));
    EXPECT_NEAR(copy->GetOrientation(), 30.0f, 1e-4f);
    EXPECT_EQ(copy->GetMassProperties().GetInverseMass(), 0.5f);
    EXPECT_STREQ(copy->GetPositionIntegrator()->GetClassName(), "Physics2D::ODESolverHeun");
    // The position integrator's state is x, y and orientation in radians.
    EXPECT_EQ(copy->GetPositionIntegrator()->GetState(), (std::vector<float>{4, 5, copy->GetOrientationRadians()}));

    const auto& slots = copy->GetForces().GetSlots();
    // The removed drag force is not copied, so the copy has two slots.
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_STREQ(slots[0]->GetClassName(), "Physics2D::GravityForce");
    EXPECT_STREQ(slots[1]->GetClassName(), "Physics2D::ConstantForce");
    // The copy's forces are new objects bound to the copy, while the source's forces stay bound to
    // the source.
    EXPECT_NE(slots[0].Get(), gravity.Get());
    EXPECT_EQ(slots[0]->GetBody(), copy.Get());
    EXPECT_EQ(slots[1]->GetTimeToLive(), 3.0f);
    EXPECT_EQ(gravity->GetBody(), source.Get());
    EXPECT_EQ(source->GetForces().GetSlots()[0].Get(), gravity.Get());
}

}  // namespace

// A body skips working out its matrices again when its position,
// orientation and centre are what they were last time; a loaded record
// brings its own matrices, so the next move must work them out afresh even
// when it returns the body to where it stood before the load.
TEST_F(RigidBody_, AMoveAfterALoadWorksTheMatricesOutAfresh) {
    auto source = MakeBody();
    source->SetPosition(Math::Vector2D(30, 40));
    Core::MemoryFile file;
    source->Save(file);
    // The saved bytes are taken out so a separate MemoryFile can read them.
    const std::vector<uint8_t> bytes = PhysicsTest::Bytes(file);

    auto body = MakeBody();
    body->SetPosition(Math::Vector2D(1, 2));
    // This is the matrix for position (1, 2), taken before the load replaces it.
    const Math::Matrix3 before = body->GetMatrix();
    Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
    body->Load(in);
    ASSERT_FALSE(in.HasFailed());
    EXPECT_EQ(body->GetMatrix(), source->GetMatrix());
    body->SetPosition(Math::Vector2D(1, 2));
    EXPECT_EQ(body->GetMatrix(), before);
    EXPECT_EQ(body->GetCenterOfMass(), Math::Vector2D(1, 2));
}
