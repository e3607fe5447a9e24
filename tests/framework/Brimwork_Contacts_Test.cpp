// The game's contact builder over real engines: collision records in the
// objects' result buffers become physics contacts, each point offered to the
// game's hook; and a body under gravity falls onto a floor read from a
// static collision file and comes to rest there. Needs a display (Xvfb) for
// the game's window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_CollisionRecords.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_KivRect.h"
#include "physics/Physics_Contact.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_PhysicsEngine.h"
#include "physics/Physics_RigidBody.h"
#include "support/TestSupport_Collision.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Brimwork::Game;
using Brimwork::GameObject;
using Core::SmartPointer;
using Math::Vector2D;

// A game whose contact hook logs each call as "sprite>other" (other "-" for
// static geometry) with the presets it found, and answers through `answer`.
class ContactGame : public FrameworkTest::SpyGame {
public:
    using Answer = std::function<bool(GameObject*, GameObject*, float&, float&)>;

    ContactGame() : SpyGame(new FrameworkTest::SpyFactory(), 0) {}

    bool OnSpriteContact(GameObject* sprite, GameObject* other, float& restitution, float& friction) override {
        char presets[64];
        std::snprintf(presets, sizeof presets, " %g/%g/%d", static_cast<double>(restitution),
                      static_cast<double>(friction), Game::oneSidedContact);
        calls.push_back(sprite->GetName().ToStd() + ">" + (other ? other->GetName().ToStd() : "-") + presets);
        return answer ? answer(sprite, other, restitution, friction) : true;
    }

    Answer answer;
    std::vector<std::string> calls;
};

// One contact as the engine took it.
struct Made {
    uint32_t body1;  // 0 for the static body
    uint32_t body2;
    float restitution;
    float friction;
    int flag;
    Vector2D point;
    Vector2D measured1;
    Vector2D measured2;
    float penetration;
};

class Brimwork_Contacts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        game = new ContactGame();
        collision = game->GetCollisionEngine();
        physics = game->GetPhysicsEngine();
        physics->SetScale(1.0f);
        layer = collision->AddLayer();
    }
    void TearDown() override {
        if (game) game->Shutdown();
    }

    // A named object with a dynamic collision object and, unless told
    // otherwise, a body.
    SmartPointer<GameObject> Object(const char* name, const Vector2D& at, bool withBody = true) {
        SmartPointer<GameObject> object(new GameObject());
        object->SetName(name);
        object->SetPosition(at);
        object->AddCollision(new Collision2D::DynamicObject(), layer);
        EXPECT_NE(object->GetCollisionId(), 0u);
        if (withBody) {
            EXPECT_TRUE(object->AddPhysicalProperties(Physics2D::MassProperties(1, 0, Vector2D()), 0));
        }
        return object;
    }
    Collision2D::CollisionBuffer& Buffer(const GameObject& object) {
        return object.GetDynamicObject()->GetCollisionBuffer();
    }

    // Fills a record with count points at x = 1, 2, ... on y, normal up.
    static void Points(Collision2D::PointContact& record, int32_t count, float y, const Vector2D& position,
                       float penetration) {
        record.contactPosition = position;
        record.penetrationDistance = penetration;
        record.numberOfIntersectedPoints = count;
        for (int32_t p = 0; p < count; ++p) {
            record.contactPoint[p] = Vector2D(static_cast<float>(p + 1), y);
            record.normal[p] = Vector2D(0.0f, 2.0f);
        }
    }
    void AddSegmentContact(GameObject& object, int32_t points, float y = 0.0f) {
        Collision2D::CollisionBuffer& buffer = Buffer(object);
        Points(buffer.segmentContacts.Current(), points, y, object.GetPosition(), 0.25f);
        buffer.NextSegmentContact();
    }
    void AddCircleContact(GameObject& object, int32_t points) {
        Collision2D::CollisionBuffer& buffer = Buffer(object);
        Points(buffer.circleContacts.Current(), points, 9.0f, object.GetPosition(), 0.5f);
        buffer.NextCircleContact();
    }
    // A geometry contact of object with other, measured at position, with
    // one segment record of segmentPoints points and one circle record of
    // circlePoints.
    void AddSpriteContact(GameObject& object, const GameObject& other, const Vector2D& position, int32_t segmentPoints,
                          int32_t circlePoints) {
        Collision2D::CollisionBuffer& buffer = Buffer(object);
        Collision2D::DGEO_C& contact = buffer.geometryContacts.Current();
        contact.id = static_cast<int32_t>(other.GetCollisionId());
        contact.contactPosition = position;
        contact.currentLineSegmentsNumber = 0;
        contact.currentCirclesNumber = 0;
        if (segmentPoints > 0) {
            Points(contact.CurrentSegmentContact(), segmentPoints, 5.0f, position, 0.75f);
            contact.NextSegmentContact();
        }
        if (circlePoints > 0) {
            Points(contact.CurrentCircleContact(), circlePoints, 6.0f, position, 0.125f);
            contact.NextCircleContact();
        }
        buffer.NextGeometryContact();
    }

    uint32_t IdOf(const Physics2D::RigidBody* body) const {
        if (body == physics->GetStaticBody()) return 0;
        for (uint32_t id = 1; id <= physics->GetRigidBodyCount(); ++id)
            if (physics->GetRigidBody(id).Get() == body) return id;
        return 9999;
    }
    // Runs the builder and answers what it added.
    std::vector<Made> Build() {
        const size_t before = physics->GetContacts().size();
        game->calls.clear();
        Game::BuildContacts(physics, game.Get());
        std::vector<Made> made;
        const auto& contacts = physics->GetContacts();
        for (size_t i = before; i < contacts.size(); ++i) {
            const auto* c = static_cast<const Physics2D::Contact*>(contacts[i].Get());
            made.push_back({IdOf(c->GetBody1()), IdOf(c->GetBody2()), c->GetRestitution(), c->GetFriction(),
                            c->GetBuilderFlag(), c->GetContactPoint(), c->GetMeasuredPosition1(),
                            c->GetMeasuredPosition2(), c->GetPenetration()});
        }
        return made;
    }

    SmartPointer<ContactGame> game;
    Collision2D::CollisionEngine* collision = nullptr;
    Physics2D::PhysicsEngine* physics = nullptr;
    int32_t layer = -1;
};

TEST_F(Brimwork_Contacts, TheBuilderIsTheGamesAndTouchingNothingMakesNoContact) {
    EXPECT_EQ(physics->GetContactListUpdate(), &Game::BuildContacts);
    EXPECT_EQ(physics->GetContactListUpdateData(), static_cast<void*>(game.Get()));
    SmartPointer<GameObject> idle = Object("idle", Vector2D(0, 0));
    SmartPointer<GameObject> bodiless = Object("bodiless", Vector2D(0, 0), false);
    AddSegmentContact(*bodiless, 2);  // no body: not visited
    EXPECT_TRUE(Build().empty());
    EXPECT_TRUE(game->calls.empty());
}

TEST_F(Brimwork_Contacts, ARestingSpriteGetsOneStaticContactPerIntersectedPoint) {
    SmartPointer<GameObject> sprite = Object("s", Vector2D(3, 8));
    AddSegmentContact(*sprite, 2);
    const std::vector<Made> made = Build();
    ASSERT_EQ(made.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i].body1, sprite->GetPhysicsId());
        EXPECT_EQ(made[i].body2, 0u);
        EXPECT_EQ(made[i].restitution, 0.3f);
        EXPECT_EQ(made[i].friction, 0.5f);
        EXPECT_EQ(made[i].flag, 0);
        EXPECT_EQ(made[i].point, Vector2D(static_cast<float>(i + 1), 0.0f));
        EXPECT_EQ(made[i].measured1, Vector2D(3, 8));
        EXPECT_EQ(made[i].measured2, Vector2D(0, 0));
        EXPECT_EQ(made[i].penetration, 0.25f);
    }
    EXPECT_EQ(game->calls, (std::vector<std::string>{"s>- 0.3/0.5/0", "s>- 0.3/0.5/0"}));
}

TEST_F(Brimwork_Contacts, TheHookDecidesEachPointWithFreshPresets) {
    struct HookCase {
        const char* name;
        ContactGame::Answer answer;
        size_t contacts;
        float restitution;
        float friction;
    };
    const HookCase cases[] = {
        {"refusing drops every point", [](GameObject*, GameObject*, float&, float&) { return false; }, 0, 0, 0},
        {"writing 0 and 1",
         [](GameObject*, GameObject*, float& r, float& f) {
             r = 0.0f;
             f = 1.0f;
             return true;
         },
         3, 0.0f, 1.0f},
        // A one-way answer means nothing for static geometry.
        {"one way against the world",
         [](GameObject*, GameObject*, float&, float&) {
             Game::oneSidedContact = 1;
             return true;
         },
         3, 0.3f, 0.5f},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.name);
        SmartPointer<GameObject> sprite = Object("s", Vector2D(0, 0));
        AddSegmentContact(*sprite, 2);
        AddCircleContact(*sprite, 1);
        game->answer = c.answer;
        const std::vector<Made> made = Build();
        ASSERT_EQ(made.size(), c.contacts);
        for (const Made& m : made) {
            EXPECT_EQ(m.restitution, c.restitution);
            EXPECT_EQ(m.friction, c.friction);
            EXPECT_EQ(m.body2, 0u);
        }
        // Every call found the presets and a cleared flag, whatever the one
        // before it wrote.
        EXPECT_EQ(game->calls, (std::vector<std::string>(3, "s>- 0.3/0.5/0")));
        sprite->RemovePhysicalProperties();
        sprite->RemoveCollision();
    }
}

// Two touching sprites, both with bodies: each is visited with itself
// first. A one-way answer for a's visit binds a to the static body; b's
// visit still binds both.
TEST_F(Brimwork_Contacts, SpritePairsAreBuiltFromBothSidesAndOneWayAnswersDropTheOtherBody) {
    SmartPointer<GameObject> a = Object("a", Vector2D(0, 10));
    SmartPointer<GameObject> b = Object("b", Vector2D(0, 0));
    SmartPointer<GameObject> c = Object("c", Vector2D(50, 50));
    AddSpriteContact(*a, *b, Vector2D(0, 5), 0, 0);  // no records: no contact, but a measure of b
    AddSpriteContact(*a, *b, Vector2D(0, 6), 1, 1);
    AddSpriteContact(*b, *c, Vector2D(7, 7), 0, 0);
    AddSpriteContact(*b, *a, Vector2D(0, 4), 2, 0);
    AddSegmentContact(*a, 1);
    game->answer = [](GameObject* sprite, GameObject* other, float&, float&) {
        if (other && sprite->GetName() == "a") Game::oneSidedContact = 1;
        return true;
    };
    const std::vector<Made> made = Build();
    const uint32_t ia = a->GetPhysicsId(), ib = b->GetPhysicsId();
    ASSERT_EQ(made.size(), 5u);
    // a's visit: its sprite contact's segment point, then circle point, one
    // way; then its static segment.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i].body1, ia);
        EXPECT_EQ(made[i].body2, 0u);
        EXPECT_EQ(made[i].flag, 1);
        EXPECT_EQ(made[i].measured1, Vector2D(0, 6));
        EXPECT_EQ(made[i].measured2, Vector2D(0, 0));  // the engine zeroes the static side
    }
    EXPECT_EQ(made[0].penetration, 0.75f);
    EXPECT_EQ(made[1].penetration, 0.125f);
    EXPECT_EQ(made[2].body1, ia);
    EXPECT_EQ(made[2].flag, 0);
    // b's visit: two points of its second record of a, binding both bodies.
    for (size_t i = 3; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i].body1, ib);
        EXPECT_EQ(made[i].body2, ia);
        EXPECT_EQ(made[i].flag, 1);
        EXPECT_EQ(made[i].measured1, Vector2D(0, 4));
        EXPECT_EQ(made[i].measured2, Vector2D(0, 6));  // a's last measure of b
    }
    EXPECT_EQ(game->calls, (std::vector<std::string>{"a>b 0.3/0.5/0", "a>b 0.3/0.5/0", "a>- 0.3/0.5/0",
                                                     "b>a 0.3/0.5/0", "b>a 0.3/0.5/0"}));
}

TEST_F(Brimwork_Contacts, BodiesWithoutAnOwnerAndContactsWithVanishedSpritesAreSkipped) {
    SmartPointer<GameObject> a = Object("a", Vector2D(0, 0));
    SmartPointer<GameObject> gone = Object("gone", Vector2D(5, 0), false);
    AddSpriteContact(*a, *gone, Vector2D(1, 1), 1, 0);
    gone->RemoveCollision();  // the record's id now names nothing
    AddSegmentContact(*a, 1);
    // A restored body that found no object again.
    SmartPointer<Physics2D::RigidBody> orphan(
        new Physics2D::RigidBody(Physics2D::MassProperties(1, 0, Vector2D()), 0, &GameObject::BodyPositionCallback,
                                 &GameObject::BodyOldPositionCallback, nullptr));
    physics->AddRigidBody(orphan);
    const std::vector<Made> made = Build();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].body2, 0u);
    EXPECT_EQ(game->calls, (std::vector<std::string>{"a>- 0.3/0.5/0"}));
}

// ------------------------------------------------------------- a real fall

// The floor runs left to right, so its front faces up; the box's bottom
// comes to rest on it at y 0, its centre at 8.
TEST_F(Brimwork_Contacts, ABodyUnderGravityFallsOntoAFloorFromAStaticFileAndRests) {
    TestSupport::TempFolder folder;
    folder.Write("floor.txt", "Segments 1\n-200,0,200,0,0,0\nCircles 0\n");
    SmartPointer<Brimwork::Layer> level(new Brimwork::Layer(0.0f));
    level->SetCollisionPartition(Vector2D(-256, -256), 512, 512, 64);
    ASSERT_TRUE(level->ReadStaticCollisionFile(Core::String(folder.EnginePath("floor.txt"))));
    Collision2D::CollisionActor* actor = TestSupport::BoxActor();
    game->AddCollisionAssets(actor);

    struct FallCase {
        const char* name;
        ContactGame::Answer answer;
        float band;  // how far y may still move over the last second
    };
    const FallCase cases[] = {
        // The game's hard contacts: restitution 0.
        {"hard", [](GameObject*, GameObject*, float& r, float&) { r = 0.0f; return true; }, 1e-3f},
        // With the preset restitution each frame's fall of g dt is given
        // back in part, so the box keeps a bounce of about a hundredth of
        // a unit.
        {"default", nullptr, 0.02f},
    };
    for (const FallCase& c : cases) {
        SCOPED_TRACE(c.name);
        game->answer = c.answer;
        SmartPointer<GameObject> box(new GameObject());
        box->SetPositionXY(0.0f, 40.0f);
        auto* dynamic = new Collision2D::DynamicObject();
        dynamic->AttachCollisionActor(actor, 0, 0);
        dynamic->SetCollisionType(Collision2D::COLLISION_TYPE_GEOMETRY);
        dynamic->SetCollisionThickness(4.0f);  // as the level builders give it
        dynamic->SetCanCollid(0u, true);
        box->AddCollision(dynamic, level->GetCollisionId());
        ASSERT_NE(box->GetCollisionId(), 0u);
        dynamic->ResetOldState();
        ASSERT_TRUE(box->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 0.0f, Vector2D()), 0));
        physics->SetScale(15.0f);  // the game's scale
        ASSERT_TRUE(box->AddForce(new Physics2D::GravityForce(Vector2D(0, -1), 9.8f)));

        std::vector<float> heights;
        for (int frame = 0; frame < 300; ++frame) {
            game->UpdateWorld(1.0f / 60.0f);
            heights.push_back(box->GetPositionY());
        }
        physics->SetScale(1.0f);
        EXPECT_LT(heights[10], 39.0f);  // it fell
        float low = heights.back(), high = heights.back();
        for (size_t i = heights.size() - 60; i < heights.size(); ++i) {
            low = std::min(low, heights[i]);
            high = std::max(high, heights[i]);
        }
        EXPECT_GE(low, 8.0f - 1e-3f);
        EXPECT_LT(high - low, c.band);
        EXPECT_NEAR(box->GetPositionX(), 0.0f, 1e-3f);
        box->RemovePhysicalProperties();
        box->RemoveCollision();
        physics->Reset();  // no contact of this box carries over
    }
}

}  // namespace
