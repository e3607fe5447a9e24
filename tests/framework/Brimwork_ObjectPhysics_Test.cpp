// A game object's rigid body in a real game's physics engine: how it is
// made, the velocity, speed and direction operations, forces and mass
// properties, and how object and body follow each other through the two
// callbacks. Needs a display (Xvfb) for the game's window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "FrameworkTestSupport.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_DynamicObject.h"
#include "engine/Engine_TransformationGroup.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_ODESolver.h"
#include "physics/Physics_PhysicsEngine.h"
#include "physics/Physics_RigidBody.h"

namespace {

using Brimwork::GameObject;
using Core::SmartPointer;
using Math::Vector2D;

// One step of a sixtieth of a second; at a velocity of 60 this moves a body 60 × 1/60 = 1 unit,
// which is where the expected distances in the tests below come from.
constexpr float kStep = 1.0f / 60.0f;

// Mass 2, inertia 3 and the centre of mass at the origin, as the constructor order used in the
// tests shows (mass, inertia, centre).
const Physics2D::MassProperties kMass(2.0f, 3.0f, Vector2D(0.0f, 0.0f));

// Each test gets its own spy game with the collision and physics engines it owns, plus one
// collision layer for the dynamic objects the tests attach.
class Brimwork_ObjectPhysics : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip comes before the game is built, so TearDown finds a null game and shuts nothing
        // down.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        game = new FrameworkTest::SpyGame(new FrameworkTest::SpyFactory(), 0);
        collision = game->GetCollisionEngine();
        physics = game->GetPhysicsEngine();
        // The velocity gains and distances the tests expect assume a scale of exactly 1.
        physics->SetScale(1.0f);  // a program-wide value another test may have changed
        // Only AttachDynamic uses this layer; it stays -1 if SetUp skipped.
        layer = collision->AddLayer();
    }
    void TearDown() override {
        if (game) game->Shutdown();
    }

    // Every body made here is an Euler body with kMass. The velocity is set after registration.
    // EXPECT rather than ASSERT lets a failing setup still return the object to the caller.
    SmartPointer<GameObject> WithBody(const Vector2D& velocity = Vector2D(0.0f, 0.0f)) {
        SmartPointer<GameObject> object(new GameObject());
        EXPECT_TRUE(object->AddPhysicalProperties(kMass, Physics2D::INTEGRATOR_EULER));
        EXPECT_TRUE(object->SetVelocity(velocity));
        return object;
    }
    // Finds the body through the id the object holds, so it only works while the object has a body
    // registered in this fixture's engine.
    Physics2D::RigidBody* Body(const GameObject& object) const {
        return physics->GetRigidBody(object.GetPhysicsId()).Get();
    }
    Collision2D::DynamicObject* Dynamic(const GameObject& object) const {
        return collision->GetDynamicObject(object.GetCollisionId());
    }
    // Registers a new dynamic object at the object's current position, so callers set the position
    // first. The ASSERT returns only from this helper, not from the test.
    void AttachDynamic(GameObject& object) {
        object.SetCollisionId(collision->AddObject(new Collision2D::DynamicObject(), layer, object.GetPosition()));
        ASSERT_NE(object.GetCollisionId(), 0u);
    }

    SmartPointer<FrameworkTest::SpyGame> game;
    Collision2D::CollisionEngine* collision = nullptr;
    Physics2D::PhysicsEngine* physics = nullptr;
    int32_t layer = -1;
};

// Kinds 1, 2 and 3 choose Heun, fourth-order Runge-Kutta and no integrator at all. Kind 0 and the
// out-of-range -4 and 17 all fall back to Euler. Both velocity and position integrators must
// match.
TEST_F(Brimwork_ObjectPhysics, ABodyIsMadeAtTheObjectsPoseWithTheIntegratorOfItsKind) {
    struct KindCase {
        int32_t kind;
        bool (*isExpected)(Physics2D::ODESolver*);
    };
    const KindCase cases[] = {
        {1, [](Physics2D::ODESolver* s) { return dynamic_cast<Physics2D::ODESolverHeun*>(s) != nullptr; }},
        {2, [](Physics2D::ODESolver* s) { return dynamic_cast<Physics2D::ODESolverRungeKuttaN4*>(s) != nullptr; }},
        {3, [](Physics2D::ODESolver* s) { return s == nullptr; }},
        {0, [](Physics2D::ODESolver* s) { return dynamic_cast<Physics2D::ODESolverEuler*>(s) != nullptr; }},
        {-4, [](Physics2D::ODESolver* s) { return dynamic_cast<Physics2D::ODESolverEuler*>(s) != nullptr; }},
        {17, [](Physics2D::ODESolver* s) { return dynamic_cast<Physics2D::ODESolverEuler*>(s) != nullptr; }},
    };
    // Each case builds a fresh object, and the case ends by removing the body, so the engine never
    // holds more than one body at a time.
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        SmartPointer<GameObject> object(new GameObject());
        object->SetPositionXY(40.0f, -12.0f);
        object->SetRotationAngle(30.0f);
        ASSERT_TRUE(object->AddPhysicalProperties(kMass, c.kind));
        Physics2D::RigidBody* body = Body(*object);
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(c.isExpected(body->GetVelocityIntegrator()));
        EXPECT_TRUE(c.isExpected(body->GetPositionIntegrator()));
        // The body's data is the owning object; this pointer is what the body callbacks read to
        // find who to move.
        EXPECT_EQ(body->GetData(), static_cast<void*>(object.Get()));
        EXPECT_EQ(body->GetPosition(), Vector2D(40.0f, -12.0f));
        EXPECT_NEAR(body->GetOrientation(), 30.0f, 1e-4f);
        // Registration told the object where its body stands: nothing moved.
        EXPECT_EQ(object->GetPosition(), Vector2D(40.0f, -12.0f));
        EXPECT_NEAR(object->GetRotationAngle(), 30.0f, 1e-4f);
        // Removal sets the physics id back to 0, the same value an object without a body reports.
        EXPECT_TRUE(object->RemovePhysicalProperties());
        EXPECT_EQ(object->GetPhysicsId(), 0u);
    }
}

// The refused call's mass 9 and kind 2 must leave no trace: same id, one body, mass still 2,
// integrator still Euler.
TEST_F(Brimwork_ObjectPhysics, ASecondBodyIsRefusedAndTheFirstStays) {
    SmartPointer<GameObject> object = WithBody(Vector2D(1.0f, 2.0f));
    const uint32_t id = object->GetPhysicsId();
    EXPECT_FALSE(object->AddPhysicalProperties(Physics2D::MassProperties(9.0f, 9.0f, Vector2D()), 2));
    EXPECT_EQ(object->GetPhysicsId(), id);
    EXPECT_EQ(physics->GetRigidBodyCount(), 1u);
    EXPECT_EQ(object->GetMassProperties().GetMass(), 2.0f);
    EXPECT_EQ(Body(*object)->GetIntegratorKind(), Physics2D::INTEGRATOR_EULER);
}

// Each call must return false and leave its out parameters alone (v and f keep their 7s). The
// getters that return values give zeros, and no body gets created.
TEST_F(Brimwork_ObjectPhysics, WithoutABodyEveryOperationAnswersNothingAndChangesNothing) {
    SmartPointer<GameObject> object(new GameObject());
    Vector2D v(7.0f, 7.0f);
    float f = 7.0f;
    EXPECT_FALSE(object->RemovePhysicalProperties());
    EXPECT_FALSE(object->SetMassProperties(kMass));
    EXPECT_FALSE(object->GetCenterOfMass(v));
    EXPECT_FALSE(object->SetVelocity(Vector2D(1.0f, 0.0f)));
    EXPECT_FALSE(object->GetVelocity(v));
    EXPECT_FALSE(object->SetAngularVelocity(5.0f));
    EXPECT_EQ(object->GetAngularVelocity(), 0.0f);
    EXPECT_FALSE(object->SetSpeed(5.0f));
    EXPECT_FALSE(object->GetSpeed(f));
    EXPECT_FALSE(object->SetVelocityDirection(Vector2D(1.0f, 0.0f)));
    EXPECT_FALSE(object->GetVelocityDirection(v));
    EXPECT_FALSE(object->AddForce(new Physics2D::ConstantForce(Vector2D(1.0f, 0.0f), 0.0f)));
    EXPECT_FALSE(object->RemoveForce(1));
    EXPECT_FALSE(object->RemoveAllForces());
    EXPECT_EQ(v, Vector2D(7.0f, 7.0f));
    EXPECT_EQ(f, 7.0f);
    const Physics2D::MassProperties none = object->GetMassProperties();
    EXPECT_EQ(none.GetMass(), 0.0f);
    EXPECT_EQ(none.GetInertia(), 0.0f);
    EXPECT_EQ(none.GetCenterOfMass(), Vector2D(0.0f, 0.0f));
    EXPECT_EQ(physics->GetRigidBodyCount(), 0u);
}

// Worked cases: (6, 8) has speed 10, so speed 5 halves it to (3, 4). Speed -2 on (0, 3) reverses
// along the unit direction to (0, -2). Direction (0, 2) is normalised to (0, 1) and keeps speed 5,
// giving (0, 5). A body at rest stays at rest, yet the call still succeeds.
TEST_F(Brimwork_ObjectPhysics, SpeedAndDirectionChangeOnlyTheirOwnPartOfTheVelocity) {
    struct VelocityCase {
        const char* name;
        Vector2D start;
        bool (*change)(GameObject&);
        Vector2D expected;
    };
    const VelocityCase cases[] = {
        {"speed 5 keeps (3, 4)", {3.0f, 4.0f}, [](GameObject& o) { return o.SetSpeed(5.0f); }, {3.0f, 4.0f}},
        {"speed 5 on (6, 8)", {6.0f, 8.0f}, [](GameObject& o) { return o.SetSpeed(5.0f); }, {3.0f, 4.0f}},
        {"speed on a body at rest", {0.0f, 0.0f}, [](GameObject& o) { return o.SetSpeed(5.0f); }, {0.0f, 0.0f}},
        {"speed -2 turns the motion round", {0.0f, 3.0f}, [](GameObject& o) { return o.SetSpeed(-2.0f); },
         {0.0f, -2.0f}},
        {"direction (0, 2) on (3, 4)", {3.0f, 4.0f},
         [](GameObject& o) { return o.SetVelocityDirection(Vector2D(0.0f, 2.0f)); }, {0.0f, 5.0f}},
        {"direction on a body at rest", {0.0f, 0.0f},
         [](GameObject& o) { return o.SetVelocityDirection(Vector2D(1.0f, 0.0f)); }, {0.0f, 0.0f}},
    };
    for (const VelocityCase& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPointer<GameObject> object = WithBody(c.start);
        EXPECT_TRUE(c.change(*object));
        Vector2D v;
        ASSERT_TRUE(object->GetVelocity(v));
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
        // Takes the body out of the engine before the next case adds its own.
        object->RemovePhysicalProperties();
    }

    // For (-6, 8) the speed is √(36 + 64) = 10 and the direction is (-6, 8) / 10 = (-0.6, 0.8).
    SmartPointer<GameObject> object = WithBody(Vector2D(-6.0f, 8.0f));
    float speed = 0.0f;
    Vector2D direction;
    EXPECT_TRUE(object->GetSpeed(speed));
    EXPECT_FLOAT_EQ(speed, 10.0f);
    EXPECT_TRUE(object->GetVelocityDirection(direction));
    EXPECT_FLOAT_EQ(direction.x, -0.6f);
    EXPECT_FLOAT_EQ(direction.y, 0.8f);
    EXPECT_TRUE(object->SetAngularVelocity(90.0f));
    EXPECT_NEAR(object->GetAngularVelocity(), 90.0f, 1e-3f);
}

TEST_F(Brimwork_ObjectPhysics, MassPropertiesTravelByValueAndForcesActOnTheBody) {
    SmartPointer<GameObject> object = WithBody();
    ASSERT_TRUE(object->SetMassProperties(Physics2D::MassProperties(4.0f, 8.0f, Vector2D(1.0f, 0.0f))));
    object->SetPositionXY(10.0f, 20.0f);
    Physics2D::MassProperties copy = object->GetMassProperties();
    EXPECT_EQ(copy.GetMass(), 4.0f);
    // The inverse mass is derived: 1 / 4 = 0.25.
    EXPECT_EQ(copy.GetInverseMass(), 0.25f);
    EXPECT_EQ(copy.GetInertia(), 8.0f);
    EXPECT_EQ(copy.GetCenterOfMass(), Vector2D(1.0f, 0.0f));
    // Changing the copy must not reach the body, which still reports mass 4.
    copy.SetMass(100.0f);  // the copy is the caller's own
    EXPECT_EQ(Body(*object)->GetMassProperties().GetMass(), 4.0f);
    Vector2D centre;
    // The centre-of-mass offset (1, 0) is not added; the answer is the body position (10, 20).
    ASSERT_TRUE(object->GetCenterOfMass(centre));
    EXPECT_EQ(centre, Vector2D(10.0f, 20.0f));  // a body's position is its centre of mass

    // A constant push of 4 on mass 4 for one step: the velocity gains
    // dt (the engine's scale is 1 here); the engine keeps its own reference.
    SmartPointer<Physics2D::Force> push(new Physics2D::ConstantForce(Vector2D(4.0f, 0.0f), 0.0f));
    EXPECT_TRUE(object->AddForce(push));
    // Two references: the test's push and the one the engine took in AddForce.
    EXPECT_EQ(push->GetReferenceCount(), 2);
    physics->Update(kStep);
    Vector2D v;
    ASSERT_TRUE(object->GetVelocity(v));
    // Acceleration 4 / 4 = 1, so one step adds 1 × kStep to the x velocity.
    EXPECT_NEAR(v.x, kStep, 1e-6f);
    // An id that names no force is refused; the push stays in place until RemoveAllForces.
    EXPECT_FALSE(object->RemoveForce(999));
    EXPECT_TRUE(object->RemoveAllForces());
    // Back to 1, so the engine dropped its reference when the forces were cleared.
    EXPECT_EQ(push->GetReferenceCount(), 1);
    physics->Update(kStep);
    ASSERT_TRUE(object->GetVelocity(v));
    EXPECT_NEAR(v.x, kStep, 1e-6f);  // no more push
}

// After the physics step moved the body, the owner, its collision object,
// what is mounted on it and its node all stand where the body went.
TEST_F(Brimwork_ObjectPhysics, ThePhysicsStepCarriesTheObjectItsCollisionObjectMountsAndNode) {
    // The object starts at (100, 50) with a rider mounted 10 units above it. The mount is made
    // before the body exists.
    SmartPointer<GameObject> object(new GameObject());
    object->SetPositionXY(100.0f, 50.0f);
    AttachDynamic(*object);
    SmartPointer<GameObject> rider(new GameObject());
    rider->SetPositionXY(100.0f, 60.0f);
    object->Mount(rider.Get());
    ASSERT_TRUE(object->AddPhysicalProperties(kMass, Physics2D::INTEGRATOR_EULER));
    ASSERT_TRUE(object->SetVelocity(Vector2D(60.0f, -120.0f)));
    ASSERT_TRUE(object->SetAngularVelocity(300.0f));

    // One step: (60, -120) × 1/60 moves the body by (1, -2) to (101, 48), and 300 × 1/60 turns it
    // by 5 degrees.
    physics->Update(kStep);
    const Physics2D::RigidBody* body = Body(*object);
    const Vector2D at = body->GetPosition();
    EXPECT_NEAR(at.x, 101.0f, 1e-3f);
    EXPECT_NEAR(at.y, 48.0f, 1e-3f);
    EXPECT_EQ(object->GetPosition(), at);
    EXPECT_NEAR(object->GetRotationAngle(), 5.0f, 1e-3f);
    EXPECT_EQ(Dynamic(*object)->position, at);
    EXPECT_NEAR(Dynamic(*object)->orientation, 5.0f, 1e-3f);
    // Column 3 of the node's local matrix holds the translation, which must equal the body
    // position exactly.
    const Math::Matrix4x4& node = object->GetTransformationNode()->GetLocalMatrix();
    EXPECT_EQ(node.At(0, 3), at.x);
    EXPECT_EQ(node.At(1, 3), at.y);
    // The rider moved with the support and turned with it about its position.
    const Vector2D offset = rider->GetPosition() - at;
    EXPECT_NEAR(offset.Length(), 10.0f, 1e-3f);
    EXPECT_NEAR(rider->GetRotationAngle(), 5.0f, 1e-3f);
    EXPECT_EQ(rider->GetTransformationNode()->GetLocalMatrix().At(0, 3), rider->GetPosition().x);
}

// A position-pass correction reaches the object as its old position, and
// the body keeps it through the next integration.
TEST_F(Brimwork_ObjectPhysics, ACorrectionBecomesTheOldPositionAndSurvivesTheNextStep) {
    SmartPointer<GameObject> object(new GameObject());
    object->SetPositionXY(0.0f, 10.0f);
    AttachDynamic(*object);
    ASSERT_TRUE(object->AddPhysicalProperties(kMass, Physics2D::INTEGRATOR_HEUN));
    Physics2D::RigidBody* body = Body(*object);
    // The dynamic object starts at (0, 10), so any change the refresh makes to its current
    // position would show below.
    Dynamic(*object)->SetPosition(Vector2D(0.0f, 10.0f));

    // A shift of (0, 2.5) with no turn. The refresh with argument 1 is expected to move the object
    // to (0, 12.5) but to change only the dynamic object's old position.
    body->MoveBy(Vector2D(0.0f, 2.5f), 0.0f);
    body->RefreshTransform(1);
    EXPECT_EQ(object->GetPosition(), Vector2D(0.0f, 12.5f));
    EXPECT_EQ(Dynamic(*object)->oldPosition, Vector2D(0.0f, 12.5f));
    EXPECT_EQ(Dynamic(*object)->position, Vector2D(0.0f, 10.0f));  // only the old position
    physics->Update(kStep);  // at rest: the integrator starts from the correction
    EXPECT_EQ(body->GetPosition(), Vector2D(0.0f, 12.5f));
    EXPECT_EQ(object->GetPosition(), Vector2D(0.0f, 12.5f));
}

// Each body is built with kind 0, no callbacks and no owner, and given a velocity of 60, i.e. 1
// unit per step.
TEST_F(Brimwork_ObjectPhysics, RestoredBodiesGetTheCallbacksAndOnesWithoutAnOwnerAreLeftAlone) {
    // Bodies as a loaded stream leaves them: no callbacks, no owner.
    std::vector<SmartPointer<Physics2D::RigidBody>> bodies;
    for (int i = 0; i < 2; ++i) {
        SmartPointer<Physics2D::RigidBody> body(new Physics2D::RigidBody(kMass, 0, nullptr, nullptr, nullptr));
        body->SetVelocity(Vector2D(60.0f, 0.0f));
        physics->AddRigidBody(body);
        bodies.push_back(body);
    }
    bodies.push_back(SmartPointer<Physics2D::RigidBody>());  // a freed slot
    // The restore must step over the null entry while giving the two real bodies their callbacks.
    GameObject::RestoreBodyCallbacks(bodies);

    // The game relinks the first; the second found no object.
    SmartPointer<GameObject> object(new GameObject());
    object->SetPhysicsId(1);
    // Relinking only needs the owner pointer in the body's data; the second body's data stays
    // empty.
    bodies[0]->SetData(object.Get());
    physics->Update(kStep);
    // Both update passes run, so whichever callback each one fires gets its chance. After them the
    // object must stand at x = 60 × 1/60 = 1.
    physics->PostCollisionUpdate(kStep);
    EXPECT_NEAR(object->GetPositionX(), 1.0f, 1e-4f);
    EXPECT_NEAR(bodies[1]->GetPosition().x, 1.0f, 1e-4f);  // moved, told nobody

    // Both callbacks called directly on an ownerless body do nothing.
    GameObject::BodyPositionCallback(bodies[1].Get(), nullptr);
    GameObject::BodyOldPositionCallback(bodies[1].Get(), nullptr);
    EXPECT_NEAR(object->GetPositionX(), 1.0f, 1e-4f);
}

}  // namespace
