/*
 * Exercises the engine's public surface: body registration and id reuse, per-id accessors with
 * velocity scaling, clamped settings and steps, and binding joints and contacts to bodies. It also
 * covers contact carry-over in the post-collision pass, constraint gathering, and the static
 * body's lifetime. CallbackLog counts the owner's position callbacks. ContactScript is installed
 * as the contact-list callback, so each PostCollisionUpdate receives the contacts the test
 * scripts. Update is the velocity pass and PostCollisionUpdate the position pass; a frame calls
 * them in that order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "physics/Physics_Contact.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_PhysicsEngine.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace Physics2D;
using PhysicsTest::CallbackLog;
using PhysicsTest::MakeBody;

class Engine_ : public PhysicsTest::PhysicsFixture {};

TEST_F(Engine_, AGameBodyFallsUnderGravity) {
    PhysicsEngine engine;
    // Velocities are held scaled by 15 inside the body, while GetRigidBodyVelocity reports them
    // unscaled.
    engine.SetScale(15.0f);
    CallbackLog log;
    // The position callback fires once at registration, before any step.
    const uint32_t id = engine.AddRigidBody(MakeBody(1.0f, 0.0f, 0, &log));
    EXPECT_EQ(log.positionCalls, 1);  // registration tells the owner
    uint32_t forceId = 99;
    ASSERT_TRUE(engine.AddRigidBodyForce(id, Core::SmartPointer<Force>(new GravityForce(Math::Vector2D(0, -1), 9.8f)),
                                         forceId));
    EXPECT_EQ(forceId, 0u);

    // Gravity 9.8 over 0.02 gives -0.196 per step. Stored as -0.196 × 15, it moves the body by
    // -2.94 × 0.02 = -0.0588, and then by -0.1176 more, to -0.1764. The velocity is updated before
    // the position.
    const float expected[][2] = {{-0.196f, -0.0588f}, {-0.392f, -0.1764f}};
    for (const auto& e : expected) {
        engine.Update(0.02f);
        engine.PostCollisionUpdate(0.02f);
        Math::Vector2D v;
        ASSERT_TRUE(engine.GetRigidBodyVelocity(id, v));
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_NEAR(v.y, e[0], 1e-6f);
        EXPECT_NEAR(engine.GetRigidBody(id)->GetPosition().y, e[1], 1e-6f);
    }
    // One registration call plus one per frame.
    EXPECT_EQ(log.positionCalls, 3);
    EXPECT_EQ(log.oldPositionCalls, 0);  // no contact, no correction
}

TEST_F(Engine_, StepIsDtClampedToTheMaximum) {
    PhysicsEngine engine;
    struct Case {
        float dt, step, inverse;
    };
    // 0.05 is clamped to the 0.02 maximum with inverse 50. A dt of 0 gives both a step and an
    // inverse of 0, not a division by zero. 0.01 is below the maximum and is kept, with inverse
    // 100.
    for (const Case c : {Case{0.05f, 0.02f, 50.0f}, Case{0.0f, 0.0f, 0.0f}, Case{0.01f, 0.01f, 100.0f}}) {
        engine.Update(c.dt);
        EXPECT_EQ(engine.GetSimulationStep(), c.step) << c.dt;
        EXPECT_EQ(engine.GetSimulationInverseStep(), c.inverse) << c.dt;
        // The position pass reuses the velocity pass's step; it does not recompute it.
        engine.PostCollisionUpdate(c.dt);
        EXPECT_EQ(engine.GetSimulationStep(), c.step) << c.dt;
    }
    // Zero and negative maxima are both ignored, leaving the 0.02 default.
    engine.SetMaximumSimulationStep(0.0f);
    engine.SetMaximumSimulationStep(-1.0f);
    EXPECT_EQ(engine.GetMaximumSimulationStep(), 0.02f);
    engine.SetMaximumSimulationStep(0.01f);
    EXPECT_EQ(engine.GetMaximumSimulationStep(), 0.01f);
    engine.Update(0.05f);
    EXPECT_EQ(engine.GetSimulationStep(), 0.01f);
}

TEST_F(Engine_, SettingsKeepTheirRanges) {
    PhysicsEngine engine;
    EXPECT_EQ(engine.GetAccuracy(), 75u);
    // A scale of 0 is refused and the scale stays at 1.
    engine.SetScale(0.0f);
    EXPECT_EQ(engine.GetScale(), 1.0f);
    engine.SetScale(15.0f);
    EXPECT_EQ(engine.GetScale(), 15.0f);
    // Accuracy is clamped into [10, 10000]: 3 rises to 10, while 0xFFFFFFF9 and 10000 both end at
    // 10000.
    const uint32_t accuracy[][2] = {{3, 10}, {150, 150}, {10000, 10000}, {0xFFFFFFF9u, 10000}};
    for (const auto& a : accuracy) {
        engine.SetAccuracy(a[0]);
        EXPECT_EQ(engine.GetAccuracy(), a[1]) << a[0];
    }
    EXPECT_EQ(engine.GetPlusInfinity(), 3.4028235e38f);
    EXPECT_EQ(engine.GetMinusInfinity(), -3.4028235e38f);
    EXPECT_EQ(engine.GetEpsilon(), 1e-10f);
}

TEST_F(Engine_, IdsAreReusedMostRecentlyFreedFirst) {
    PhysicsEngine engine;
    // A null body is refused with id 0, the id that GetRigidBody never returns a body for.
    EXPECT_EQ(engine.AddRigidBody(Core::SmartPointer<RigidBody>()), 0u);
    EXPECT_EQ(engine.AddRigidBody(MakeBody()), 1u);
    EXPECT_EQ(engine.AddRigidBody(MakeBody()), 2u);
    EXPECT_EQ(engine.AddRigidBody(MakeBody()), 3u);
    // Freed ids are reused last-freed first: 3 is freed after 2, so 3 comes back first, then 2,
    // and only then a new 4.
    EXPECT_TRUE(engine.RemoveRigidBody(2));
    EXPECT_TRUE(engine.RemoveRigidBody(3));
    EXPECT_FALSE(engine.RemoveRigidBody(3));
    EXPECT_FALSE(engine.GetRigidBody(3));
    EXPECT_EQ(engine.AddRigidBody(MakeBody()), 3u);
    EXPECT_EQ(engine.AddRigidBody(MakeBody()), 2u);
    EXPECT_EQ(engine.AddRigidBody(MakeBody()), 4u);

    EXPECT_FALSE(engine.GetRigidBody(0));
    // Ids run from 1 to the count, so count + 1 is past the end.
    EXPECT_FALSE(engine.GetRigidBody(engine.GetRigidBodyCount() + 1));
    EXPECT_TRUE(engine.GetRigidBody(engine.GetRigidBodyCount()));

    RigidBody* staticBody = engine.GetStaticBody();
    engine.SetScale(15.0f);
    // Reset drops every body and restarts ids at 1, but keeps the static body object and the
    // scale.
    engine.Reset();
    EXPECT_FALSE(engine.GetRigidBody(1));
    EXPECT_EQ(engine.AddRigidBody(MakeBody()), 1u);
    EXPECT_EQ(engine.GetStaticBody(), staticBody);
    EXPECT_EQ(engine.GetScale(), 15.0f);
}

TEST_F(Engine_, PerIdAccessorsScaleVelocitiesAndRefuseMissingIds) {
    PhysicsEngine engine;
    engine.SetScale(15.0f);
    const uint32_t id = engine.AddRigidBody(MakeBody(2.0f, 4.0f));
    // The linear velocity is multiplied by the scale on the way in: (1, -2) becomes (15, -30).
    ASSERT_TRUE(engine.SetRigidBodyVelocity(id, Math::Vector2D(1, -2)));
    EXPECT_EQ(engine.GetRigidBody(id)->GetVelocity(), Math::Vector2D(15, -30));
    ASSERT_TRUE(engine.SetRigidBodyAngularVelocity(id, 90.0f));
    float degrees = 0;
    ASSERT_TRUE(engine.GetRigidBodyAngularVelocity(id, degrees));
    EXPECT_NEAR(degrees, 90.0f, 1e-4f);  // angles are not scaled
    ASSERT_TRUE(engine.SetRigidBodyPosition(id, Math::Vector2D(3, 4)));
    Math::Vector2D centre;
    ASSERT_TRUE(engine.GetRigidBodyCenterOfMass(id, centre));
    EXPECT_EQ(centre, Math::Vector2D(3, 4));
    MassProperties mass;
    ASSERT_TRUE(engine.GetMassProperties(id, mass));
    EXPECT_EQ(mass.GetInverseInertia(), 0.25f);

    // Id 0 is the static body, 2 was never added, and the all-ones id is out of range. Every call
    // must refuse these ids.
    const uint32_t missing[] = {0, 2, 0xFFFFFFFFu};
    for (uint32_t bad : missing) {
        Math::Vector2D v(7, 7);
        float f = 7;
        uint32_t forceId = 7;
        EXPECT_FALSE(engine.SetMassProperties(bad, mass));
        EXPECT_FALSE(engine.GetMassProperties(bad, mass));
        EXPECT_FALSE(engine.SetRigidBodyPosition(bad, v));
        EXPECT_FALSE(engine.SetRigidBodyOrientation(bad, 1));
        EXPECT_FALSE(engine.SetRigidBodyVelocity(bad, v));
        EXPECT_FALSE(engine.GetRigidBodyVelocity(bad, v));
        EXPECT_FALSE(engine.SetRigidBodyAngularVelocity(bad, 1));
        EXPECT_FALSE(engine.GetRigidBodyAngularVelocity(bad, f));
        EXPECT_FALSE(engine.GetRigidBodyCenterOfMass(bad, v));
        EXPECT_FALSE(engine.AddRigidBodyForce(bad, new ConstantForce(), forceId));
        EXPECT_FALSE(engine.RemoveRigidBodyForce(bad, 0));
        EXPECT_FALSE(engine.RemoveAllRigidBodyForces(bad));
        EXPECT_FALSE(engine.CloneRigidBody(bad, nullptr));
        // On refusal the output arguments keep their values.
        EXPECT_EQ(v, Math::Vector2D(7, 7));
        EXPECT_EQ(f, 7.0f);
        EXPECT_EQ(forceId, 7u);
    }

    uint32_t forceId = 0;
    ASSERT_TRUE(engine.AddRigidBodyForce(id, new ConstantForce(), forceId));
    EXPECT_TRUE(engine.RemoveRigidBodyForce(id, forceId));
    // A force id can be removed only once.
    EXPECT_FALSE(engine.RemoveRigidBodyForce(id, forceId));
    EXPECT_TRUE(engine.RemoveAllRigidBodyForces(id));
}

TEST_F(Engine_, ACloneIsANewBodyForANewOwner) {
    PhysicsEngine engine;
    CallbackLog first, second;
    const uint32_t id = engine.AddRigidBody(MakeBody(1.0f, 0.0f, 0, &first));
    engine.SetRigidBodyPosition(id, Math::Vector2D(8, 9));
    // The clone takes the next id, 2, and reports to the new owner's callbacks, not the
    // original's.
    const uint32_t clone = engine.CloneRigidBody(id, &second);
    EXPECT_EQ(clone, 2u);
    EXPECT_EQ(second.positionCalls, 1);  // told at registration
    EXPECT_EQ(engine.GetRigidBody(clone)->GetPosition(), Math::Vector2D(8, 9));
    // The clone is a distinct object that starts from the copied position.
    EXPECT_NE(engine.GetRigidBody(clone).Get(), engine.GetRigidBody(id).Get());
}

// A body removed from a joint's side leaves the static body there; the
// joint stays listed and is still gathered.
TEST_F(Engine_, RemovingABodyRebindsJointsAndDropsItsContacts) {
    PhysicsEngine engine;
    const uint32_t a = engine.AddRigidBody(MakeBody());
    const uint32_t b = engine.AddRigidBody(MakeBody());
    Core::SmartPointer<Joint> joint(new Joint());
    ASSERT_EQ(engine.AddJoint(a, b, joint), joint.Get());
    Core::SmartPointer<Contact> contact(
        new Contact(Math::Vector2D(), Math::Vector2D(0, 1), Math::Vector2D(), Math::Vector2D(), 0, 0.3f, 0.5f, 1));
    ASSERT_EQ(engine.AddContact(a, b, contact), contact.Get());

    // Removing b puts the static body on b's side of the joint and drops every contact that
    // touched b.
    EXPECT_TRUE(engine.RemoveRigidBody(b));
    EXPECT_EQ(joint->GetBody1(), engine.GetRigidBody(a).Get());
    EXPECT_EQ(joint->GetBody2(), engine.GetStaticBody());
    EXPECT_TRUE(engine.GetContacts().empty());
    // The velocity pass still gathers the rebound joint, now as the only constraint.
    engine.Update(0.02f);
    ASSERT_EQ(engine.GetConstraints().size(), 1u);
    EXPECT_EQ(engine.GetConstraints()[0].Get(), joint.Get());
}

TEST_F(Engine_, JointsAndContactsNeedOneRealBody) {
    PhysicsEngine engine;
    const uint32_t five = [&] {
        uint32_t id = 0;
        for (int i = 0; i < 5; ++i) id = engine.AddRigidBody(MakeBody());
        return id;
    }();
    Core::SmartPointer<Contact> contact(new Contact(Math::Vector2D(), Math::Vector2D(0, 1), Math::Vector2D(1, 1),
                                                    Math::Vector2D(2, 2), 0, 0.3f, 0.5f, 1));
    // A contact between two static sides is refused, and its measured positions are not recorded.
    EXPECT_EQ(engine.AddContact(0, 0, contact), nullptr);
    EXPECT_TRUE(engine.GetContacts().empty());
    EXPECT_EQ(contact->GetMeasuredPosition1(), Math::Vector2D());
    EXPECT_EQ(contact->GetMeasuredPosition2(), Math::Vector2D());

    Core::SmartPointer<Contact> second(new Contact(Math::Vector2D(), Math::Vector2D(0, 1), Math::Vector2D(1, 1),
                                                   Math::Vector2D(2, 2), 0, 0.3f, 0.5f, 1));
    // With the static body on side 2, only side 1's measured position (1, 1) is kept; side 2's
    // stays zero.
    EXPECT_EQ(engine.AddContact(five, 0, second), second.Get());
    EXPECT_EQ(second->GetBody2(), engine.GetStaticBody());
    EXPECT_EQ(second->GetMeasuredPosition1(), Math::Vector2D(1, 1));
    EXPECT_EQ(second->GetMeasuredPosition2(), Math::Vector2D());
    // A null contact is refused.
    EXPECT_EQ(engine.AddContact(1, 2, Core::SmartPointer<Contact>()), nullptr);

    Core::SmartPointer<Joint> joint(new Joint());
    // Body 9 does not exist, so the joint is refused and not listed.
    EXPECT_EQ(engine.AddJoint(0, 9, joint), nullptr);
    EXPECT_TRUE(engine.GetJoints().empty());
    // A static side is allowed here because side 2 is a real body.
    EXPECT_EQ(engine.AddJoint(0, 1, joint), joint.Get());
    EXPECT_EQ(joint->GetBody1(), engine.GetStaticBody());
    engine.RemoveJoint(joint.Get());
    EXPECT_TRUE(engine.GetJoints().empty());
    engine.RemoveContact(second.Get());
    EXPECT_TRUE(engine.GetContacts().empty());
}

// The position pass: contacts come from the callback; previous contacts
// sharing a real body on the same side are carried after them, the rest
// dropped.
struct ContactScript {
    std::function<void(PhysicsEngine&)> add;
    int calls = 0;
    // Plain-function trampoline: the engine passes back the data pointer that was set with
    // SetContactListUpdateData.
    static void Update(PhysicsEngine* engine, void* data) {
        auto* script = static_cast<ContactScript*>(data);
        ++script->calls;
        if (script->add) script->add(*engine);
    }
};

Core::SmartPointer<Contact> NewContact() {
    return Core::SmartPointer<Contact>(
        new Contact(Math::Vector2D(), Math::Vector2D(0, 1), Math::Vector2D(), Math::Vector2D(), 0, 0.3f, 0.5f, 1));
}

TEST_F(Engine_, PreviousContactsAreCarriedOverOnlyThroughARealBody) {
    PhysicsEngine engine;
    const uint32_t a = engine.AddRigidBody(MakeBody());
    const uint32_t b = engine.AddRigidBody(MakeBody());
    const uint32_t c = engine.AddRigidBody(MakeBody());
    auto throughA = NewContact(), throughStatic = NewContact(), otherSide = NewContact();
    ContactScript script;
    engine.SetContactListUpdate(&ContactScript::Update);
    engine.SetContactListUpdateData(&script);
    script.add = [&](PhysicsEngine& e) {
        e.AddContact(a, b, throughA);
        e.AddContact(0, c, throughStatic);  // shares only the static body with the next
        e.AddContact(c, a, otherSide);      // a on the other side
    };
    // The first pass has no previous contacts, so exactly the three scripted ones remain.
    engine.PostCollisionUpdate(0.02f);
    ASSERT_EQ(engine.GetContacts().size(), 3u);

    auto fresh = NewContact();
    script.add = [&](PhysicsEngine& e) { e.AddContact(a, 0, fresh); };
    // Fresh is (a, static). throughA has a on side 1 and is carried. throughStatic shares only the
    // static body and is dropped. otherSide has a on side 2 and is dropped.
    engine.PostCollisionUpdate(0.02f);
    ASSERT_EQ(engine.GetContacts().size(), 2u);
    EXPECT_EQ(engine.GetContacts()[0].Get(), fresh.Get());
    EXPECT_EQ(engine.GetContacts()[1].Get(), throughA.Get());
    EXPECT_EQ(script.calls, 2);

    // No callback contact: every previous contact is dropped.
    script.add = nullptr;
    engine.PostCollisionUpdate(0.02f);
    EXPECT_TRUE(engine.GetContacts().empty());
    EXPECT_TRUE(engine.GetConstraints().empty());
}

TEST_F(Engine_, OneNewContactCarriesAtMostTwentyFivePrevious) {
    PhysicsEngine engine;
    const uint32_t a = engine.AddRigidBody(MakeBody());
    ContactScript script;
    engine.SetContactListUpdate(&ContactScript::Update);
    engine.SetContactListUpdateData(&script);
    script.add = [&](PhysicsEngine& e) {
        for (int i = 0; i < 30; ++i) e.AddContact(a, 0, NewContact());
    };
    // 30 contacts all on (a, static), so every one of them qualifies for carry-over.
    engine.PostCollisionUpdate(0.02f);
    ASSERT_EQ(engine.GetContacts().size(), 30u);
    auto fresh = NewContact();
    script.add = [&](PhysicsEngine& e) { e.AddContact(a, 0, fresh); };
    // One new contact carries at most 25 previous ones: 1 + 25 = 26, not 31.
    engine.PostCollisionUpdate(0.02f);
    EXPECT_EQ(engine.GetContacts().size(), 26u);
    EXPECT_EQ(engine.GetContacts()[0].Get(), fresh.Get());  // the carried ones follow the new one
}

// In the position pass a joint is gathered only through the bodies of
// contacts, also through the static body, and brings its other body along.
TEST_F(Engine_, ThePositionPassGathersJointsConnectedToContacts) {
    PhysicsEngine engine;
    const uint32_t a = engine.AddRigidBody(MakeBody());
    const uint32_t b = engine.AddRigidBody(MakeBody());
    const uint32_t c = engine.AddRigidBody(MakeBody());
    const uint32_t d = engine.AddRigidBody(MakeBody());
    Core::SmartPointer<Joint> anchored(new Joint()), chained(new Joint()), far(new Joint()), inactive(new Joint());
    // Listed so that the chain is only found after a restart of the scan.
    engine.AddJoint(b, c, chained);
    // The static body is on the contact, so anchored is reached through it and brings b along. b
    // then reaches chained, which is listed earlier, so the scan must restart to find it.
    engine.AddJoint(0, b, anchored);
    // far touches only d, which no contact reaches.
    engine.AddJoint(d, d, far);
    engine.AddJoint(0, c, inactive);
    // inactive also touches the static body, but is skipped because it is inactive.
    inactive->SetActive(false);

    auto contact = NewContact();
    ContactScript script{[&](PhysicsEngine& e) { e.AddContact(a, 0, contact); }};
    engine.SetContactListUpdate(&ContactScript::Update);
    engine.SetContactListUpdateData(&script);
    engine.PostCollisionUpdate(0.02f);

    const auto& gathered = engine.GetConstraints();
    ASSERT_EQ(gathered.size(), 3u);
    EXPECT_EQ(gathered[0].Get(), contact.Get());
    EXPECT_EQ(gathered[1].Get(), anchored.Get());
    EXPECT_EQ(gathered[2].Get(), chained.Get());
    const auto& bodies = engine.GetStepBodies();
    ASSERT_EQ(bodies.size(), 4u);  // a, static, b, c in first-seen order
    EXPECT_EQ(bodies[0].Get(), engine.GetRigidBody(a).Get());
    EXPECT_EQ(bodies[1].Get(), engine.GetStaticBody());
    EXPECT_EQ(bodies[2].Get(), engine.GetRigidBody(b).Get());
    EXPECT_EQ(bodies[3].Get(), engine.GetRigidBody(c).Get());

    // The velocity pass takes every active joint and contact.
    engine.Update(0.02f);
    EXPECT_EQ(engine.GetConstraints().size(), 4u);
    EXPECT_TRUE(engine.GetStepBodies().empty());
}

TEST_F(Engine_, TheStaticBodyIsTheProgramsWhileItsEngineLives) {
    RigidBody* recorded = nullptr;
    {
        PhysicsEngine engine;
        recorded = engine.GetStaticBody();
        ASSERT_NE(recorded, nullptr);
        EXPECT_EQ(g_programValues.staticBody, recorded);
        EXPECT_EQ(recorded->GetMassProperties().GetInverseMass(), 0.0f);
        // The static body has inverse mass 0 and stays at the origin through a step.
        engine.Update(0.02f);  // the static body is not integrated
        EXPECT_EQ(recorded->GetPosition(), Math::Vector2D());
    }
    // Destroying the engine clears the global pointer.
    EXPECT_EQ(g_programValues.staticBody, nullptr);
}

// The owner's callback may add and remove bodies while the pass integrates.
TEST_F(Engine_, CallbacksMayChangeTheBodiesDuringAPass) {
    PhysicsEngine engine;
    struct Owner {
        PhysicsEngine* engine;
        uint32_t removeId;
        int added = 0;
        static void OnPosition(RigidBody*, void* data) {
            auto* owner = static_cast<Owner*>(data);
            if (owner->removeId && owner->engine->RemoveRigidBody(owner->removeId)) {
                owner->engine->AddRigidBody(MakeBody());
                owner->engine->AddRigidBody(MakeBody());
                owner->added += 2;
            }
        }
    } owner{&engine, 0};
    const uint32_t first = engine.AddRigidBody(Core::SmartPointer<RigidBody>(
        new RigidBody(MassProperties(1, 0, Math::Vector2D()), 0, &Owner::OnPosition, nullptr, &owner)));
    const uint32_t second = engine.AddRigidBody(MakeBody());
    // Armed only now. RemoveRigidBody succeeds once, so the callback adds exactly two bodies
    // during the pass.
    owner.removeId = second;
    engine.Update(0.02f);
    EXPECT_EQ(owner.added, 2);
    // first plus the two added bodies; second is gone.
    EXPECT_EQ(engine.GetRigidBodyCount(), 3u);
    EXPECT_TRUE(engine.GetRigidBody(first));
}

}  // namespace
