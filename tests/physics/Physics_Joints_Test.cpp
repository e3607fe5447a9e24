#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics/Physics_ConstraintSolver.h"
#include "physics/Physics_Contact.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_JointAngularMotor.h"
#include "physics/Physics_JointFixed.h"
#include "physics/Physics_JointNail.h"
#include "physics/Physics_JointSlider.h"
#include "physics/Physics_PhysicsEngine.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace Physics2D;
using PhysicsTest::MakeBody;

constexpr float kInf = 3.4028235e38f;

class Joints : public PhysicsTest::PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        g_programValues.simulationStep = 0.02f;
        g_programValues.simulationInverseStep = 50.0f;
    }
};

// One joint's rows as a solve would see them: the row count of this step,
// then the fill into a solver sized with room for a following constraint,
// whose rows must stay untouched.
struct FilledRows {
    ConstraintSolver solver;
    ConstraintRowViews views;
    int32_t count = 0;

    explicit FilledRows(Joint& joint, bool updateCount = true) {
        if (updateCount) joint.UpdateRowCount();
        count = joint.GetRowCount();
        solver.Begin(static_cast<uint32_t>(count) + 3, 0);
        views = solver.GetRowViews(0);
        joint.BindRows(views);
        joint.FillRows();
    }
    float J(int row, int k) const { return views.jacobian[6 * row + k]; }
    float Bias(int row) const { return views.bias[row]; }
    float Lower(int row) const { return views.lowerBound[row]; }
    float Upper(int row) const { return views.upperBound[row]; }
    bool RowIsZero(int row) const {
        for (int k = 0; k < 6; ++k)
            if (J(row, k) != 0.0f) return false;
        return Bias(row) == 0.0f && Lower(row) == 0.0f && Upper(row) == 0.0f;
    }
};

// Two free bodies in an engine with a joint between them; body 2 then turns
// by the angle of the case.
struct Pair {
    PhysicsEngine engine;
    uint32_t id1, id2;
    Pair() {
        id1 = engine.AddRigidBody(MakeBody(1.0f, 1.0f));
        auto second = MakeBody(1.0f, 1.0f);
        second->SetPosition(Math::Vector2D(10.0f, 0.0f));
        id2 = engine.AddRigidBody(second);
    }
    RigidBody& Body(uint32_t id) { return *engine.GetRigidBody(id); }
};

TEST_F(Joints, TheNailAddsItsLimitRowBeyondTheAngleLimit) {
    const float errorFactor = 0.5f;
    const float k = 50.0f * errorFactor;
    struct Case {
        float degrees;
        int rows;
        float lower, upper, bias;
    } cases[] = {
        {15.0f, 3, 0.0f, kInf, k * 5.0f * 0.017453292f},
        {-15.0f, 3, -kInf, 0.0f, k * -5.0f * 0.017453292f},
        {9.98f, 2, 0, 0, 0},
        {9.995f, 3, 0.0f, kInf, k * (9.995f - 10.0f) * 0.017453292f},
        // A full turn and ten degrees is ten degrees for the limit.
        {370.0f, 3, 0.0f, kInf, 0.0f},
    };
    for (const Case& c : cases) {
        Pair pair;
        Core::SmartPointer<JointNail> nail(
            new JointNail(Math::Vector2D(5, 0), Math::Vector2D(5, 0), Math::Vector2D(1, 0), 10.0f, errorFactor));
        ASSERT_TRUE(pair.engine.AddJoint(pair.id1, pair.id2, nail));
        pair.Body(pair.id2).SetOrientation(c.degrees);
        FilledRows rows(*nail);
        ASSERT_EQ(rows.count, c.rows) << c.degrees;
        EXPECT_TRUE(rows.RowIsZero(c.rows)) << c.degrees;  // the next constraint's row
        if (c.rows < 3) continue;
        EXPECT_EQ(rows.J(2, 2), 1.0f);
        EXPECT_EQ(rows.J(2, 5), -1.0f);
        EXPECT_EQ(rows.Lower(2), c.lower) << c.degrees;
        EXPECT_EQ(rows.Upper(2), c.upper) << c.degrees;
        EXPECT_NEAR(rows.Bias(2), c.bias, 1e-4f) << c.degrees;
    }
}

// The slider and the fixed joint keep the whole angle: 370 degrees is an
// error of 370, not of 10.
TEST_F(Joints, SliderAndFixedJointDoNotWrapTheAngle) {
    const float k = 50.0f * 0.5f;
    const float expected = k * 370.0f * 0.017453292f;
    {
        Pair pair;
        Core::SmartPointer<JointSlider> slider(new JointSlider(Math::Vector2D(1, 0), 0.5f));
        pair.engine.AddJoint(pair.id1, pair.id2, slider);
        pair.Body(pair.id2).SetOrientation(370.0f);
        FilledRows rows(*slider);
        ASSERT_EQ(rows.count, 2);
        EXPECT_NEAR(rows.Bias(0), expected, 1e-2f);
        // Across the axis, with the midpoint's arm for both bodies.
        EXPECT_FLOAT_EQ(rows.J(1, 1), 1.0f);
        EXPECT_FLOAT_EQ(rows.J(1, 2), 5.0f);
        EXPECT_FLOAT_EQ(rows.J(1, 5), 5.0f);
    }
    {
        Pair pair;
        Core::SmartPointer<JointFixed> fixed(new JointFixed(0.5f));
        pair.engine.AddJoint(pair.id1, pair.id2, fixed);
        pair.Body(pair.id2).SetOrientation(370.0f);
        FilledRows rows(*fixed);
        ASSERT_EQ(rows.count, 3);
        EXPECT_NEAR(rows.Bias(2), expected, 1e-2f);
        EXPECT_EQ(rows.J(1, 5), 10.0f);  // the offset's x on the second body
    }
    // The fixed joint's stiffness is its error factor, within [0, 1].
    EXPECT_EQ(JointFixed(1.5f).GetErrorFactor(), 1.0f);
    EXPECT_EQ(JointFixed(-0.5f).GetErrorFactor(), 0.0f);
    EXPECT_EQ(JointFixed().GetErrorFactor(), 0.7f);
}

// A stiffness turns the axis row into a damped spring: its own bias factor
// and a softness; the row across keeps the plain factor.
TEST_F(Joints, TheNailsAxisRowIsRigidOrASpring) {
    for (float stiffness : {0.0f, 100.0f}) {
        Pair pair;
        Core::SmartPointer<JointNail> nail(
            new JointNail(Math::Vector2D(4, 1), Math::Vector2D(6, 2), Math::Vector2D(1, 0), 180.0f, 0.5f));
        nail->SetSpring(stiffness, 3.0f);
        pair.engine.AddJoint(pair.id1, pair.id2, nail);
        FilledRows rows(*nail);
        ASSERT_EQ(rows.count, 2);
        // d = A2 - A1 = (2, 1) along a = (1, 0) and p = (0, 1).
        const float k = 25.0f;
        if (stiffness == 0.0f) {
            EXPECT_FLOAT_EQ(rows.Bias(0), k * 2.0f);
            EXPECT_EQ(rows.views.softness[0], 0.0f);
        } else {
            const float h = 0.02f * stiffness;
            EXPECT_FLOAT_EQ(rows.Bias(0), 50.0f * h / (h + 3.0f) * 2.0f);
            EXPECT_FLOAT_EQ(rows.views.softness[0], 1.0f / (h + 3.0f));
        }
        EXPECT_FLOAT_EQ(rows.Bias(1), k * 1.0f);
        EXPECT_EQ(rows.views.softness[1], 0.0f);
        EXPECT_EQ(rows.Lower(0), -kInf);
        EXPECT_EQ(rows.Upper(1), kInf);
    }
}

// Kinds made by class name (as loading makes them) have their kind's rows,
// and a fill never writes more rows than the count of its step.
TEST_F(Joints, RowCountsComeFromTheKind) {
    const struct {
        const char* name;
        int32_t rows;
    } kinds[] = {{"Physics2D::JointNail", 2},   {"Physics2D::JointHinge", 2}, {"Physics2D::JointSpring", 2},
                 {"Physics2D::JointSlider", 2}, {"Physics2D::JointFixed", 3}, {"Physics2D::JointAngularMotor", 1},
                 {"Physics2D::Contact", 2}};
    for (const auto& kind : kinds) {
        Core::SmartPointer<Joint> joint(dynamic_cast<Joint*>(Core::CreateObjectByName(kind.name)));
        ASSERT_TRUE(joint) << kind.name;
        EXPECT_STREQ(joint->GetClassName(), kind.name);
        EXPECT_EQ(joint->GetBaseRowCount(), kind.rows) << kind.name;
        EXPECT_EQ(joint->GetRowCount(), kind.rows) << kind.name;
    }
    EXPECT_EQ(JointFixed().GetTypeCode(), JOINT_TYPE_FIXED);
    EXPECT_EQ(JointNail().GetTypeCode(), JOINT_TYPE_UNSET);

    // A nail whose step was counted inside the limit keeps to two rows even
    // when the bodies turned past it before the fill.
    Pair pair;
    Core::SmartPointer<JointNail> nail(new JointNail(Math::Vector2D(5, 0), Math::Vector2D(5, 0), Math::Vector2D(1, 0),
                                                     10.0f, 0.5f));
    pair.engine.AddJoint(pair.id1, pair.id2, nail);
    nail->UpdateRowCount();
    pair.Body(pair.id2).SetOrientation(45.0f);
    FilledRows rows(*nail, false);
    EXPECT_EQ(rows.count, 2);
    EXPECT_TRUE(rows.RowIsZero(2));
}

TEST_F(Joints, TheMotorDrivesWithABoundedTorque) {
    Pair pair;
    Core::SmartPointer<JointAngularMotor> motor(new JointAngularMotor(2.0f, 7.0f));
    pair.engine.AddJoint(pair.id1, pair.id2, motor);
    FilledRows rows(*motor);
    ASSERT_EQ(rows.count, 1);
    EXPECT_EQ(rows.J(0, 2), 1.0f);
    EXPECT_EQ(rows.J(0, 5), -1.0f);
    EXPECT_EQ(rows.Bias(0), 2.0f);
    EXPECT_EQ(rows.Lower(0), -7.0f);
    EXPECT_EQ(rows.Upper(0), 7.0f);
    EXPECT_TRUE(rows.RowIsZero(1));
}

// The normal row pushes out the penetration in the position pass and gives
// back the restitution's share of the approach speed otherwise; friction is
// bounded by its coefficient and depends on the normal row.
TEST_F(Joints, ContactRowsFollowThePass) {
    PhysicsEngine engine;
    auto falling = MakeBody(1.0f, 1.0f);
    falling->SetVelocity(Math::Vector2D(3.0f, -4.0f));
    const uint32_t id = engine.AddRigidBody(falling);
    Core::SmartPointer<Contact> contact(new Contact(Math::Vector2D(1, 0), Math::Vector2D(0, 2), Math::Vector2D(),
                                                    Math::Vector2D(), 0.25f, 0.3f, -0.5f, 0));
    ASSERT_TRUE(engine.AddContact(id, 0, contact));
    g_programValues.simulationInverseStep = 50.0f;
    for (bool positionPass : {false, true}) {
        g_positionPass = positionPass ? 1 : 0;
        FilledRows rows(*contact);
        ASSERT_EQ(rows.count, 2);
        // n = (0, 1), r1 = (1, 0): the normal row turns the body.
        EXPECT_EQ(rows.J(0, 1), 1.0f);
        EXPECT_EQ(rows.J(0, 2), 1.0f);
        EXPECT_EQ(rows.J(0, 4), -1.0f);
        EXPECT_FLOAT_EQ(rows.Bias(0), positionPass ? 50.0f * 0.25f : -0.3f * -4.0f);
        EXPECT_EQ(rows.Lower(0), 0.0f);
        EXPECT_EQ(rows.Upper(0), kInf);
        EXPECT_EQ(rows.J(1, 0), -1.0f);  // t = (-1, 0)
        EXPECT_EQ(rows.Bias(1), 0.0f);
        EXPECT_EQ(rows.Lower(1), 0.5f);
        EXPECT_EQ(rows.Upper(1), -0.5f);
        EXPECT_EQ(rows.views.records[1].dependencyIndex, 0);
        EXPECT_EQ(rows.views.records[1].coefficient, 0.5f);
        EXPECT_EQ(rows.views.records[0].dependencyIndex, -1);
    }
    g_positionPass = 0;
}

// The penetration left after the position pass is measured from where the
// last fill put the contact points; equal displacements (q = 0) give 0.
TEST_F(Joints, PenetrationIsMeasuredAgainstTheLastFill) {
    PhysicsEngine engine;
    auto upper = MakeBody(), lower = MakeBody();
    upper->SetPosition(Math::Vector2D(0, 1));
    const uint32_t top = engine.AddRigidBody(upper);
    const uint32_t bottom = engine.AddRigidBody(lower);
    // Measured where they stand: displacements equal, q = 0.
    Core::SmartPointer<Contact> still(new Contact(Math::Vector2D(0, 0.5f), Math::Vector2D(0, 1), Math::Vector2D(0, 1),
                                                  Math::Vector2D(), 1.0f, 0, 0, 1));
    // Measured with the upper body one unit higher than now, so its point
    // lies below the lower body's: q = P2 - P1 = (0, 1), along n.
    Core::SmartPointer<Contact> moved(new Contact(Math::Vector2D(0, 0.5f), Math::Vector2D(0, 1), Math::Vector2D(0, 2),
                                                  Math::Vector2D(), 1.0f, 0, 0, 1));
    engine.AddContact(top, bottom, still);
    engine.AddContact(top, bottom, moved);
    FilledRows a(*still), b(*moved);
    upper->SetPosition(Math::Vector2D(0, 0));
    EXPECT_EQ(still->ComputePenetration(), 0.0f);
    // Point 1 moved with its body to (0, -1.5): s = (0, 2), the depth along n.
    EXPECT_FLOAT_EQ(moved->ComputePenetration(), 2.0f);
    upper->SetPosition(Math::Vector2D(0, 3));
    EXPECT_EQ(moved->ComputePenetration(), 0.0f);  // separated: q and s disagree
}

// Joints at work: a pendulum on a nail keeps its anchor, a welded pair moves
// as one, a motor turns its body at the target speed.
TEST_F(Joints, JointsHoldTheirBodiesThroughManyFrames) {
    {
        PhysicsEngine engine;
        engine.SetScale(15.0f);
        auto bob = MakeBody(1.0f, 1.0f);
        bob->SetPosition(Math::Vector2D(10, 0));
        const uint32_t id = engine.AddRigidBody(bob);
        uint32_t forceId = 0;
        engine.AddRigidBodyForce(id, new GravityForce(), forceId);
        // Pinned at the origin: anchor 1 on the static body, anchor 2 on the bob.
        Core::SmartPointer<JointNail> nail(
            new JointNail(Math::Vector2D(0, 0), Math::Vector2D(0, 0), Math::Vector2D(1, 0), 180.0f, 0.2f));
        ASSERT_TRUE(engine.AddJoint(0, id, nail));
        float lowest = 0.0f;
        for (int frame = 0; frame < 100; ++frame) {
            engine.Update(0.02f);
            engine.PostCollisionUpdate(0.02f);
            lowest = std::min(lowest, bob->GetPosition().y);
            const Math::Vector2D anchor = bob->GetMatrix().TransformPoint(nail->GetLocalAnchor2());
            ASSERT_LT(anchor.Length(), 0.5f) << frame;
        }
        // It swung: the bob went down without leaving its circle.
        EXPECT_LT(lowest, -5.0f);
        EXPECT_NEAR(bob->GetPosition().Length(), 10.0f, 0.5f);
    }
    {
        PhysicsEngine engine;
        engine.SetScale(1.0f);  // the scale is the program's: the pendulum set 15
        auto a = MakeBody(1.0f, 1.0f), b = MakeBody(1.0f, 1.0f);
        b->SetPosition(Math::Vector2D(3, 0));
        const uint32_t ia = engine.AddRigidBody(a), ib = engine.AddRigidBody(b);
        engine.AddJoint(ia, ib, new JointFixed(0.5f));
        engine.SetRigidBodyVelocity(ia, Math::Vector2D(2, 0));
        for (int frame = 0; frame < 50; ++frame) engine.Update(0.02f);
        EXPECT_NEAR(b->GetPosition().x - a->GetPosition().x, 3.0f, 1e-3f);
        EXPECT_NEAR(a->GetVelocity().x, 1.0f, 1e-3f);  // the momentum shared
        EXPECT_NEAR(b->GetVelocity().x, 1.0f, 1e-3f);
    }
    {
        PhysicsEngine engine;
        const uint32_t id = engine.AddRigidBody(MakeBody(1.0f, 1.0f));
        engine.AddJoint(id, 0, new JointAngularMotor(1.0f, 1000.0f));
        engine.Update(0.02f);
        EXPECT_NEAR(engine.GetRigidBody(id)->GetAngularVelocityRadians(), 1.0f, 1e-4f);
    }
}

}  // namespace
