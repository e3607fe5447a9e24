// Where game objects stand and how they carry each other: the node matrix,
// mounts and chains, directions, and what reaches the collision and physics
// engines (real engines of a game, so those cases need a display).

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "FrameworkTestSupport.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_DynamicObject.h"
#include "engine/Engine_TransformationGroup.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector3D.h"
#include "physics/Physics_MassProperties.h"
#include "physics/Physics_PhysicsEngine.h"
#include "physics/Physics_RigidBody.h"

namespace {

using Brimwork::Game;
using Brimwork::GameObject;
using Core::SmartPointer;

// Each call makes a fresh object owned by a smart pointer and placed with one SetPositionXY call;
// with no arguments it stands at the origin, so those cases measure from (0, 0).
SmartPointer<GameObject> NewObject(float x = 0.0f, float y = 0.0f) {
    SmartPointer<GameObject> object(new GameObject());
    object->SetPositionXY(x, y);
    return object;
}

// A point of the object's own frame under its node's matrix.
Math::Vector3D Placed(const GameObject& object, float x, float y) {
    // Reads the node's local matrix as it stands, without forcing a rebuild, so the result shows
    // only what the setters have already written into the node.
    return object.GetTransformationNode()->GetLocalMatrix().TransformPoint(Math::Vector3D(x, y, 0.0f));
}

// The x and y slots need not be a position: the direction cases put the direction's components
// there, and the zero-direction case puts its first angle in x.
struct Pose {
    float x;
    float y;
    float angle;
};

// Each case builds its own objects, reduces the outcome to a Pose and is checked in the loop
// below, so adding a case means only adding a row to the table.
TEST(Brimwork_Transform, PlacesTurnsAndCarriesExactly) {
    struct Case {
        const char* what;
        // Called once per case in the loop below, so each case's objects live only for its own
        // check.
        std::function<Pose()> run;
        Pose expected;
        float tolerance;  // 0: exact
    };
    const Case cases[] = {
        {"scaled about the origin, centre lands on the position",
         [] {
             SmartPointer<GameObject> o = NewObject();
             o->SetScale(2.0f, 2.0f);
             o->SetCenter(Math::Vector2D(10.0f, 10.0f));
             // The point read back is the centre itself, given in the object's own frame.
             const Math::Vector3D p = Placed(*o, 10.0f, 10.0f);
             return Pose{p.x, p.y, o->GetRotationAngle()};
         },
         {10.0f, 10.0f, 0.0f}, 0.0f},
        {"centre (10, 10) turned 90 degrees stays on the position",
         [] {
             SmartPointer<GameObject> o = NewObject(3.0f, 4.0f);
             o->SetCenter(Math::Vector2D(10.0f, 10.0f));
             // The centre is the pivot, so the centre point maps to the position (3, 4) at any
             // angle; the angle reads back as the 90 just set.
             o->SetRotationAngle(90.0f);
             const Math::Vector3D p = Placed(*o, 10.0f, 10.0f);
             return Pose{p.x, p.y, o->GetRotationAngle()};
         },
         {3.0f, 4.0f, 90.0f}, 1e-4f},
        {"a support's move carries its mount",
         [] {
             SmartPointer<GameObject> support = NewObject();
             SmartPointer<GameObject> mount = NewObject(5.0f, 5.0f);
             // Once mounted, the mount keeps its own position (5, 5) until the support moves.
             support->Mount(mount.Get());
             // Moving the support from the origin to (10, 0) shifts the mount by the same offset,
             // so (5, 5) becomes (15, 5).
             support->SetPosition(Math::Vector2D(10.0f, 0.0f));
             // The mount's node follows at once.
             const Math::Vector3D p = Placed(*mount, 0.0f, 0.0f);
             EXPECT_EQ(p.x, 15.0f);
             return Pose{mount->GetPositionX(), mount->GetPositionY(), mount->GetRotationAngle()};
         },
         {15.0f, 5.0f, 0.0f}, 0.0f},
        {"a support's turn carries its mount about the support",
         [] {
             SmartPointer<GameObject> support = NewObject();
             SmartPointer<GameObject> mount = NewObject(10.0f, 0.0f);
             support->Mount(mount.Get());
             // The mount at offset (10, 0) from the support turns with it to (0, 10) and takes on
             // the support's 90 degrees as its own angle.
             support->SetRotationAngle(90.0f);
             return Pose{mount->GetPositionX(), mount->GetPositionY(), mount->GetRotationAngle()};
         },
         {0.0f, 10.0f, 90.0f}, 1e-4f},
        {"a chain A carries B carries C turns about A",
         [] {
             SmartPointer<GameObject> a = NewObject(1.0f, 1.0f);
             SmartPointer<GameObject> b = NewObject(11.0f, 1.0f);
             SmartPointer<GameObject> c = NewObject(21.0f, 1.0f);
             a->Mount(b.Get());
             b->Mount(c.Get());
             // A at (1, 1) turns B's offset (10, 0) into (0, 10), putting B at (1, 11); C, offset
             // (20, 0) from A through B, ends at (1, 21), so a turn passes down more than one
             // level of mounts.
             a->SetRotationAngle(90.0f);
             EXPECT_NEAR(b->GetPositionX(), 1.0f, 1e-4f);
             EXPECT_NEAR(b->GetPositionY(), 11.0f, 1e-4f);
             return Pose{c->GetPositionX(), c->GetPositionY(), c->GetRotationAngle()};
         },
         {1.0f, 21.0f, 90.0f}, 1e-4f},
        {"SetDirectionX(-1) from 90 degrees",
         [] {
             SmartPointer<GameObject> o = NewObject();
             o->SetRotationAngle(90.0f);
             // At 90 degrees the direction is (0, 1); replacing only its x with -1 gives (-1, 1),
             // whose angle is 135 degrees, so the y component is kept.
             o->SetDirectionX(-1.0f);
             return Pose{0.0f, 0.0f, o->GetRotationAngle()};
         },
         {0.0f, 0.0f, 135.0f}, 1e-4f},
        {"SetDirection(0, 1) and back through GetDirection",
         [] {
             SmartPointer<GameObject> o = NewObject();
             o->SetDirection(0.0f, 1.0f);
             const Math::Vector2D d = o->GetDirection();
             return Pose{d.x, d.y, o->GetRotationAngle()};
         },
         {0.0f, 1.0f, 90.0f}, 1e-4f},
        {"SetDirection(0, 0) gives 0; (-1, 0) gives 180",
         [] {
             SmartPointer<GameObject> o = NewObject();
             o->SetRotationAngle(45.0f);
             // A zero vector has no angle, and the 45 degrees set before is replaced by 0 rather
             // than kept.
             o->SetDirection(0.0f, 0.0f);
             const float zero = o->GetRotationAngle();
             o->SetDirection(-1.0f, 0.0f);
             return Pose{zero, 0.0f, o->GetRotationAngle()};
         },
         {0.0f, 0.0f, 180.0f}, 1e-4f},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure with the case's text, since the checks themselves are
        // shared by all cases.
        SCOPED_TRACE(c.what);
        const Pose pose = c.run();
        // A zero tolerance selects exact equality, so those cases fail on any float rounding at
        // all.
        if (c.tolerance == 0.0f) {
            EXPECT_EQ(pose.x, c.expected.x);
            EXPECT_EQ(pose.y, c.expected.y);
            EXPECT_EQ(pose.angle, c.expected.angle);
        } else {
            EXPECT_NEAR(pose.x, c.expected.x, c.tolerance);
            EXPECT_NEAR(pose.y, c.expected.y, c.tolerance);
            EXPECT_NEAR(pose.angle, c.expected.angle, c.tolerance);
        }
    }
}

TEST(Brimwork_Transform, DepthWaitsForTheNextRebuildAndAppearanceIsOnlyStored) {
    SmartPointer<GameObject> o = NewObject(2.0f, 3.0f);
    const Math::Matrix4x4 before = o->GetTransformationNode()->GetLocalMatrix();
    // The z order is stored but not yet written into the matrix, so the matrix still equals the
    // one taken before.
    o->SetZOrder(-7.0f);
    o->SetOpacity(2.5f);  // not clamped
    // Opacity and modulation are appearance only and leave the node's matrix alone.
    o->SetModulationG(0.25f);
    EXPECT_EQ(o->GetTransformationNode()->GetLocalMatrix(), before);
    EXPECT_EQ(o->GetOpacity(), 2.5f);
    EXPECT_EQ(o->GetModulationColor(), Math::Color(1.0f, 0.25f, 1.0f, 1.0f));
    // UpdateTransform rebuilds the matrix, after which the entry At(2, 3) holds the depth -7.
    o->UpdateTransform();
    EXPECT_EQ(o->GetTransformationNode()->GetLocalMatrix().At(2, 3), -7.0f);
    // Each single setter keeps the other coordinate.
    o->SetPositionY(9.0f);
    o->SetCenterX(1.0f);
    o->SetScaleY(4.0f);
    EXPECT_EQ(o->GetPosition(), Math::Vector2D(2.0f, 9.0f));
    EXPECT_EQ(o->GetCenter(), Math::Vector2D(1.0f, 0.0f));
    EXPECT_EQ(o->GetScaleX(), 1.0f);
    EXPECT_EQ(o->GetScaleY(), 4.0f);
    // The node's matrix is always the written-out product.
    EXPECT_EQ(o->GetTransformationNode()->GetLocalMatrix(),
              GameObject::ComposeTransform(o->GetPosition(), o->GetCenter(), 0.0f, 1.0f, 4.0f, -7.0f));
}

TEST(Brimwork_Transform, VisibilityReachesEveryNodeBelow) {
    SmartPointer<GameObject> o = NewObject();
    SmartPointer<Engine::TransformationGroup> child(CORE_NEW Engine::TransformationGroup());
    // The child node is made apart from the object and hung under its transformation node, so the
    // check below shows SetVisible acting down the node tree, not only on a flag of the object.
    o->GetTransformationNode()->AddChild(SmartPointer<Engine::Node>(child.Get()));
    EXPECT_TRUE(o->GetVisible());
    o->SetVisible(false);
    EXPECT_FALSE(o->GetVisible());
    EXPECT_FALSE(child->IsVisible());
}

// ------------------------------------------------------- with the engines

class Brimwork_TransformEngines : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here happens before any game exists, so TearDown finds the smart pointer still
        // empty and calls no Shutdown.
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        // The factory builds one level with one layer, and the game starts at level index 0.
        game = new FrameworkTest::SpyGame(new FrameworkTest::SpyFactory(), 0);
        collision = game->GetCollisionEngine();
        physics = game->GetPhysicsEngine();
        // Every collision object made by this fixture joins the layer whose index is returned
        // here; until then it is -1.
        layer = collision->AddLayer();
    }
    void TearDown() override {
        if (game) game->Shutdown();
    }

    // A game object with a dynamic collision object and a body at (x, y).
    SmartPointer<GameObject> WithEngines(float x, float y) {
        SmartPointer<GameObject> object(new GameObject());
        // The collision object is added at (x, y); the body gets mass 5, inertia 7 and its centre
        // of mass at the origin, the figures the centre test reads back.
        object->SetCollisionId(collision->AddObject(new Collision2D::DynamicObject(), layer, Math::Vector2D(x, y)));
        const Physics2D::MassProperties mass(5.0f, 7.0f, Math::Vector2D(0.0f, 0.0f));
        object->SetPhysicsId(physics->AddRigidBody(
            SmartPointer<Physics2D::RigidBody>(new Physics2D::RigidBody(mass, 0, nullptr, nullptr, nullptr))));
        EXPECT_NE(object->GetCollisionId(), 0u);
        EXPECT_NE(object->GetPhysicsId(), 0u);
        // The position is set only after both ids are stored, so the move can reach the collision
        // object and the body.
        object->SetPositionXY(x, y);
        return object;
    }
    Collision2D::DynamicObject* Dynamic(const GameObject& object) {
        // Looks the collision object up again by its id on each call, so every check sees the
        // engine's current entry.
        return collision->GetDynamicObject(object.GetCollisionId());
    }

    SmartPointer<FrameworkTest::SpyGame> game;
    Collision2D::CollisionEngine* collision = nullptr;
    Physics2D::PhysicsEngine* physics = nullptr;
    int32_t layer = -1;
};

TEST_F(Brimwork_TransformEngines, AnOldPositionReachesOnlyTheSupportsCollisionObject) {
    SmartPointer<GameObject> support = WithEngines(0.0f, 0.0f);
    SmartPointer<GameObject> mount = WithEngines(5.0f, 5.0f);
    support->Mount(mount.Get());
    // A marker old position for the mount, so the checks below can tell it was never rewritten.
    Dynamic(*mount)->oldPosition = Math::Vector2D(-1.0f, -1.0f);

    // The support moves from the origin by (7, 3), and the mount at (5, 5) is carried by the same
    // offset to (12, 8).
    support->SetOldPosition(Math::Vector2D(7.0f, 3.0f));
    // The support's collision object takes the point as its old position
    // only; its body takes it as its position.
    EXPECT_EQ(Dynamic(*support)->oldPosition, Math::Vector2D(7.0f, 3.0f));
    EXPECT_EQ(Dynamic(*support)->position, Math::Vector2D(0.0f, 0.0f));
    EXPECT_EQ(physics->GetRigidBody(support->GetPhysicsId())->GetPosition(), Math::Vector2D(7.0f, 3.0f));
    // The mount is moved to a current position, its old one untouched.
    EXPECT_EQ(mount->GetPosition(), Math::Vector2D(12.0f, 8.0f));
    EXPECT_EQ(Dynamic(*mount)->position, Math::Vector2D(12.0f, 8.0f));
    EXPECT_EQ(Dynamic(*mount)->oldPosition, Math::Vector2D(-1.0f, -1.0f));
    EXPECT_EQ(physics->GetRigidBody(mount->GetPhysicsId())->GetPosition(), Math::Vector2D(12.0f, 8.0f));

    // The support's old rotation of 30 reaches the mount as its current orientation, while the
    // support's own current orientation stays 0.
    support->SetOldRotationAngle(30.0f);
    EXPECT_EQ(Dynamic(*support)->oldOrientation, 30.0f);
    EXPECT_EQ(Dynamic(*support)->orientation, 0.0f);
    EXPECT_EQ(Dynamic(*mount)->orientation, 30.0f);
    EXPECT_NEAR(physics->GetRigidBody(support->GetPhysicsId())->GetOrientation(), 30.0f, 1e-4f);

    // A plain move reaches the current position.
    support->SetPositionX(1.0f);
    // The y of 3 shows that SetOldPosition also changed the support's stored position, though not
    // its collision object's current one.
    EXPECT_EQ(Dynamic(*support)->position, Math::Vector2D(1.0f, 3.0f));
}

TEST_F(Brimwork_TransformEngines, ACentreKeepsTheBodysMassAndInertia) {
    SmartPointer<GameObject> object = WithEngines(0.0f, 0.0f);
    // The centre (3, 4) becomes both the body's centre of mass and the collision object's centre,
    // while the mass 5 and inertia 7 given at construction stay as they were.
    object->SetCenter(Math::Vector2D(3.0f, 4.0f));
    const Physics2D::MassProperties& mass = physics->GetRigidBody(object->GetPhysicsId())->GetMassProperties();
    EXPECT_EQ(mass.GetMass(), 5.0f);
    EXPECT_EQ(mass.GetInertia(), 7.0f);
    EXPECT_EQ(mass.GetCenterOfMass(), Math::Vector2D(3.0f, 4.0f));
    EXPECT_EQ(Dynamic(*object)->center, Math::Vector2D(3.0f, 4.0f));
}

TEST_F(Brimwork_TransformEngines, AClonesOwnCollisionObjectAndBodyStartWhereThePrototypeStands) {
    SmartPointer<GameObject> prototype = WithEngines(4.0f, 2.0f);
    prototype->SetName("shot");
    prototype->SetLifeTime(3.0f);
    prototype->SetScale(2.0f, 0.5f);
    // The result of CreateInstance is cast to GameObject and handed to a smart pointer that owns
    // it.
    SmartPointer<GameObject> first(static_cast<GameObject*>(prototype->CreateInstance()));
    SmartPointer<GameObject> second(static_cast<GameObject*>(prototype->CreateInstance()));
    // Clones made one after another take consecutive ids.
    EXPECT_EQ(first->GetID() + 1, second->GetID());
    EXPECT_NE(first->GetCollisionId(), prototype->GetCollisionId());
    EXPECT_NE(first->GetCollisionId(), second->GetCollisionId());
    EXPECT_NE(first->GetPhysicsId(), second->GetPhysicsId());
    // The clone's own collision object starts at the prototype's position (4, 2), not at the
    // origin.
    EXPECT_EQ(Dynamic(*first)->position, Math::Vector2D(4.0f, 2.0f));
    EXPECT_EQ(first->GetName(), "shot");
    EXPECT_EQ(first->GetLifeTime(), 3.0f);
    EXPECT_EQ(first->GetScaleX(), 2.0f);
    // Name, lifetime and scale are copied from the prototype; the layer and the mounts are not.
    EXPECT_EQ(first->GetLayer(), nullptr);
    EXPECT_EQ(first->GetMountsCount(), 0);
}

}  // namespace
