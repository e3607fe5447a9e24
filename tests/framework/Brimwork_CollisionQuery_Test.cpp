// Game objects with collision objects in the game's real collision engine,
// one pass at a time, and what their collision queries answer; tile-map
// entry queries over buffers filled by hand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "FrameworkTestSupport.h"
#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_CollisionRecords.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_Shapes.h"
#include "collision/Collision_TileMap.h"
#include "framework/Brimwork_CollisionQuery.h"

namespace {

using Brimwork::CollisionQuery;
using Brimwork::GameObject;
using Collision2D::CollisionBuffer;
using Collision2D::DynamicObject;
using Collision2D::KivRect;
using Core::SmartPointer;
using Math::Vector2D;

// Collision actors are freed through DeleteCollisionActor rather than delete. This deleter lets a
// unique_ptr hold them.
struct ActorDeleter {
    void operator()(Collision2D::CollisionActor* actor) const { Collision2D::DeleteCollisionActor(actor); }
};
using ActorPointer = std::unique_ptr<Collision2D::CollisionActor, ActorDeleter>;

// One shape of an actor's only frame, in object space, with its user id.
struct Circle {
    // The position is in the object's own space, and userId is the id the queries are asked about.
    Vector2D centre;
    float radius;
    uint32_t userId;
};
struct Segment {
    Vector2D a, b;
    uint32_t userId;
};

// Runs each test against the game's real collision engine from EngineGameTest. If the base setup
// skipped or failed, the fixture does nothing more.
class Brimwork_CollisionQueries : public FrameworkTest::EngineGameTest {
protected:
    void SetUp() override {
        EngineGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        engine = collision;
        // Layer 0 gets its partition before any object is added. Every dynamic and static shape in
        // these tests goes into layer 0.
        engine->SetLayerPartition(0, Vector2D(-500.0f, -500.0f), 1000, 1000, 100);
    }

    // A game object named name at (x, y) with a dynamic object of one frame:
    // a 20 x 20 rectangle about its origin and the given shapes. It collides
    // with Z 0 and is tested while it stands still.
    GameObject* Add(const char* name, uint8_t type, float x, float y, const std::vector<Circle>& circles = {},
                    const std::vector<Segment>& segments = {}) {
        // Builds an actor with one animation holding one frame. The new frame carries the bounding
        // rectangle and the requested circles and segments with their user ids.
        ActorPointer actor(new Collision2D::CollisionActor());
        auto* animation = new Collision2D::CollisionAnimation();
        actor->AddCollisionAnimation(animation);
        auto* frame = new Collision2D::CollisionFrame();
        animation->AddCollisionFrame(frame);
        frame->SetBoundingRectangle(KivRect(10.0f, -10.0f, 10.0f, -10.0f), true);
        for (const Circle& c : circles) frame->AddCircle(c.centre, c.radius, c.userId, true);
        for (const Segment& s : segments) frame->AddLineSegment(s.a, s.b, s.userId, true);
        auto* dynamic = new DynamicObject();
        // The dynamic object keeps a raw pointer to the actor, so the actor is stored in actors
        // for the life of the fixture.
        dynamic->AttachCollisionActor(actor.get(), 0, 0);
        dynamic->SetCollisionType(type);
        dynamic->SetCollisionThickness(4.0f);
        // SetCanCollid makes the object collide with Z 0, and SetUpdateOnIdle lets a pass test it
        // while it is not moving.
        dynamic->SetCanCollid(0u, true);
        dynamic->SetUpdateOnIdle(true);
        actors.push_back(std::move(actor));

        SmartPointer<GameObject> object(new GameObject());
        object->SetName(name);
        object->SetPositionXY(x, y);
        // AddCollision registers the dynamic object with the engine and gives the game object a
        // nonzero id. An id of 0 means the engine refused it.
        object->AddCollision(dynamic, 0);
        EXPECT_NE(object->GetCollisionId(), 0u);
        // Clears the recorded old state after placing the object, so the first pass sees it
        // standing at (x, y) rather than moving there.
        dynamic->ResetOldState();
        objects.push_back(object);
        return object.Get();
    }

    // Static shapes go straight into the engine, with no game object. They appear among the circle
    // and segment contacts, not the sprite contacts.
    void AddStaticCircle(Vector2D centre, float radius, uint32_t userId) {
        auto* circle = new Collision2D::StaticCollisionCircle();
        circle->SetCircle(new Math::Circle2D(centre, radius));
        circle->SetUserId(userId);
        ASSERT_NE(engine->AddObject(circle, 0, Vector2D()), 0u);
    }

    void AddStaticSegment(Vector2D a, Vector2D b, uint32_t userId) {
        auto* segment = new Collision2D::StaticCollisionLineSegment();
        segment->SetLineSegment(new Math::LineSegment2D(a, b));
        segment->SetUserId(userId);
        ASSERT_NE(engine->AddObject(segment, 0, Vector2D()), 0u);
    }

    // Moves the object without a sweep: the next pass sees it standing there.
    static void Place(GameObject* object, float x, float y) {
        object->SetPositionXY(x, y);
        object->GetDynamicObject()->ResetOldState();
    }

    // One collision pass with a step of 0.016.
    void Pass() { engine->Update(0.016f); }

    Collision2D::CollisionEngine* engine = nullptr;
    std::vector<ActorPointer> actors;
};

// ------------------------------------------------------ sprite contacts

TEST_F(Brimwork_CollisionQueries, ABoundingRectangleTouchAnswersOnlyTheRectangleForm) {
    // The 20 x 20 rectangles overlap because the objects stand 15 apart. The agent's circle of
    // radius 2 at its origin stops at x = 2, well short of the spikes' rectangle at x = 5. So the
    // contact exists only in the rectangle form (false), not the geometry form (true).
    GameObject* agent = Add("agent", Collision2D::COLLISION_TYPE_GEOMETRY, 0.0f, 0.0f, {{{0.0f, 0.0f}, 2.0f, 3}});
    GameObject* spikes = Add("spikes0", Collision2D::COLLISION_TYPE_RECTANGLE, 15.0f, 0.0f);
    Pass();

    // The query is taken once and read again after later changes. It therefore answers from the
    // collision buffer as it stands at each call.
    const CollisionQuery query = agent->GetCollisionQuery();
    EXPECT_TRUE(agent->ObjectInCollision());
    EXPECT_EQ(query.GetNumberOfCollidedSprites(false), 1);
    EXPECT_EQ(query.GetNumberOfCollidedSprites(true), 0);
    EXPECT_TRUE(query.IsCollidedWithSprite("spikes0", false));
    EXPECT_FALSE(query.IsCollidedWithSprite("spikes0", true));
    // Names compare exactly.
    EXPECT_FALSE(query.IsCollidedWithSprite("Spikes0", false));
    // A different case ("Spikes0") or a prefix ("spikes") does not match.
    EXPECT_FALSE(query.IsCollidedWithSprite("spikes", false));
    EXPECT_EQ(query.GetCollidedSprite(0, false), spikes);
    ASSERT_NE(query.GetSpriteContact(0, false).rectangle, nullptr);
    EXPECT_EQ(query.GetSpriteContact(0, false).geometry, nullptr);
    // Indexes outside the valid entries answer null.
    for (int32_t index : {-1, 1, 5}) {
        // -1, 1 (equal to the count of 1) and 5 all lie outside the valid entries.
        EXPECT_EQ(query.GetCollidedSprite(index, false), nullptr) << index;
        EXPECT_EQ(query.GetSpriteContact(index, false).rectangle, nullptr) << index;
    }

    // The other object leaves the engine during the frame: its contact
    // stays counted but names nobody.
    spikes->RemoveCollision();
    // The contact is still counted, but the removed object's id no longer leads to a game object.
    // GetCollidedSprite therefore gives null, and the name no longer matches.
    EXPECT_EQ(spikes->GetCollisionId(), 0u);
    EXPECT_EQ(query.GetNumberOfCollidedSprites(false), 1);
    EXPECT_EQ(query.GetCollidedSprite(0, false), nullptr);
    EXPECT_FALSE(query.IsCollidedWithSprite("spikes0", false));
}

TEST_F(Brimwork_CollisionQueries, ACollisionObjectWithoutAGameObjectIsSkipped) {
    GameObject* agent = Add("agent", Collision2D::COLLISION_TYPE_RECTANGLE, 0.0f, 0.0f);
    GameObject* other = Add("", Collision2D::COLLISION_TYPE_RECTANGLE, 15.0f, 0.0f);
    // As a restored collision object is before any object claims it.
    other->GetDynamicObject()->SetOwner(nullptr);
    // The contact is counted, but it has no game object, so GetCollidedSprite is null. An empty
    // name does not match it either.
    Pass();
    const CollisionQuery query = agent->GetCollisionQuery();
    ASSERT_EQ(query.GetNumberOfCollidedSprites(false), 1);
    EXPECT_EQ(query.GetCollidedSprite(0, false), nullptr);
    EXPECT_FALSE(query.IsCollidedWithSprite("", false));
}

// Circles: the agent's circle 3 sits at (5, 0), the barrel's circle 7 at 14 - 5 = 9, so their
// centres are 4 apart, less than 3 + 3. Segments: the barrel's segment 8 runs from (5, -4) to (11,
// -8) and crosses y = -6 at x = 8, inside the agent's segment 4 from 0 to 9.
TEST_F(Brimwork_CollisionQueries, GeometryContactsNameTheShapesOfBothSprites) {
    // Own circle 3 and own segment 4 against the other's circle 7 and
    // segment 8.
    GameObject* agent = Add("agent", Collision2D::COLLISION_TYPE_GEOMETRY, 0.0f, 0.0f, {{{5.0f, 0.0f}, 3.0f, 3}},
                            {{{0.0f, -6.0f}, {9.0f, -6.0f}, 4}});
    GameObject* barrel = Add("barrel", Collision2D::COLLISION_TYPE_GEOMETRY, 14.0f, 0.0f, {{{-5.0f, 0.0f}, 3.0f, 7}},
                             {{{-9.0f, -4.0f}, {-3.0f, -8.0f}, 8}});
    Pass();

    const CollisionQuery query = agent->GetCollisionQuery();
    ASSERT_EQ(query.GetNumberOfCollidedSprites(true), 1);
    EXPECT_TRUE(query.IsCollidedWithSprite("barrel", true));
    EXPECT_EQ(query.GetCollidedSprite(0, true), barrel);
    ASSERT_NE(query.GetSpriteContact(0, true).geometry, nullptr);
    // IsCollidedWithSpriteCircle takes the other sprite's user id, while IsMyCircleCollided takes
    // the agent's own id, and optionally the other's id as well.
    EXPECT_TRUE(query.IsCollidedWithSpriteCircle(7));
    EXPECT_FALSE(query.IsCollidedWithSpriteCircle(3));
    EXPECT_TRUE(query.IsMyCircleCollided(3));
    EXPECT_TRUE(query.IsMyCircleCollided(3, 7));
    // Circle 3 touches only circle 7. Segment 8's nearest point to (5, 0) is (5, -4), which is 4
    // away, beyond circle 3's radius of 3.
    EXPECT_FALSE(query.IsMyCircleCollided(3, 8));
    // 7 is the barrel's circle, not one of the agent's.
    EXPECT_FALSE(query.IsMyCircleCollided(7));
    EXPECT_TRUE(query.IsCollidedWithSpriteLineSegment(8));
    EXPECT_TRUE(query.IsMyLineSegmentCollided(4, 8));
    // 8 is the barrel's segment, not one of the agent's.
    EXPECT_FALSE(query.IsMyLineSegmentCollided(8));

    // One pass after they part, nothing of the earlier contact answers,
    // though the records are still held.
    Place(barrel, 300.0f, 0.0f);
    // At x = 300 the rectangles are far apart. After this pass the earlier query answers false or
    // zero everywhere, and GetSpriteContact finds no valid entry.
    Pass();
    EXPECT_FALSE(agent->ObjectInCollision());
    EXPECT_EQ(query.GetNumberOfCollidedSprites(true), 0);
    EXPECT_EQ(query.GetNumberOfCollidedSprites(false), 0);
    EXPECT_FALSE(query.IsCollidedWithSprite("barrel", true));
    EXPECT_FALSE(query.IsCollidedWithSpriteCircle(7));
    EXPECT_FALSE(query.IsCollidedWithSpriteLineSegment(8));
    EXPECT_FALSE(query.IsMyCircleCollided(3));
    EXPECT_FALSE(query.IsMyCircleCollided(3, 7));
    EXPECT_FALSE(query.IsMyLineSegmentCollided(4));
    EXPECT_FALSE(query.IsMyLineSegmentCollided(4, 8));
    EXPECT_EQ(query.GetSpriteContact(0, true).geometry, nullptr);
}

// ------------------------------------------------------ static shapes

TEST_F(Brimwork_CollisionQueries, OwnShapesAnswerForTheStaticShapeTheyTouched) {
    struct Case {
        uint32_t staticUserId;
        bool myCircle3With9;
    } cases[] = {{8, false}, {9, true}};
    // The static circle carries id 8 in one case and id 9 in the other. IsMyCircleCollided(3, 9)
    // must be true only in the case where the static circle's id is 9.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.staticUserId);
        // Tearing down and setting up again gives each case a fresh engine and fresh objects
        // inside the one test.
        TearDown();
        SetUp();
        // The agent's circle 3 of radius 4 at the origin meets the static circle at (6, 0) of
        // radius 3, since 6 < 4 + 3. The agent's segment 5 from (-3, -9) to (3, -5) crosses y = -7
        // at x = 0, on the static segment.
        GameObject* agent = Add("agent", Collision2D::COLLISION_TYPE_GEOMETRY, 0.0f, 0.0f, {{{0.0f, 0.0f}, 4.0f, 3}},
                                {{{-3.0f, -9.0f}, {3.0f, -5.0f}, 5}});
        AddStaticCircle(Vector2D(6.0f, 0.0f), 3.0f, c.staticUserId);
        AddStaticSegment(Vector2D(-20.0f, -7.0f), Vector2D(20.0f, -7.0f), 1);
        Pass();
        const CollisionQuery query = agent->GetCollisionQuery();
        EXPECT_EQ(query.GetNumberOfCollidedCircles(), 1);
        EXPECT_EQ(query.GetNumberOfCollidedLineSegments(), 1);
        ASSERT_NE(query.GetCircleContact(0), nullptr);
        ASSERT_NE(query.GetLineSegmentContact(0), nullptr);
        EXPECT_EQ(query.GetCircleContact(1), nullptr);
        // -1 is before the first entry, just as 1 for circles is past the single one.
        EXPECT_EQ(query.GetLineSegmentContact(-1), nullptr);
        EXPECT_TRUE(query.IsCollidedWithCircle(c.staticUserId));
        EXPECT_FALSE(query.IsCollidedWithCircle(c.staticUserId + 1));
        EXPECT_TRUE(query.IsCollidedWithLineSegment(1));
        // 0 is not the static segment's id, which is 1.
        EXPECT_FALSE(query.IsCollidedWithLineSegment(0));
        EXPECT_TRUE(query.IsMyCircleCollided(3));
        EXPECT_EQ(query.IsMyCircleCollided(3, 9), c.myCircle3With9);
        EXPECT_TRUE(query.IsMyLineSegmentCollided(5, 1));
        // 2 is not the static segment's id either.
        EXPECT_FALSE(query.IsMyLineSegmentCollided(5, 2));

        // Moved to (200, 200), the agent is clear of both static shapes, so after the next pass no
        // contact remains.
        Place(agent, 200.0f, 200.0f);
        Pass();
        EXPECT_EQ(query.GetNumberOfCollidedCircles(), 0);
        EXPECT_EQ(query.GetNumberOfCollidedLineSegments(), 0);
        EXPECT_FALSE(query.IsCollidedWithCircle(c.staticUserId));
        EXPECT_FALSE(query.IsMyCircleCollided(3));
        EXPECT_FALSE(query.IsMyCircleCollided(3, 9));
        EXPECT_FALSE(query.IsMyLineSegmentCollided(5));
    }
}

// ------------------------------------------------------ attaching

TEST_F(Brimwork_CollisionQueries, AddingACollisionObjectReplacesTheOneHeld) {
    GameObject* agent = Add("agent", Collision2D::COLLISION_TYPE_RECTANGLE, 0.0f, 0.0f);
    const uint32_t first = agent->GetCollisionId();
    auto* second = new DynamicObject();
    // The first collision object is removed before the second is added, so the second gets the
    // freed id, and the agent becomes its owner.
    agent->AddCollision(second, 0);
    // The first collision object left before the second came: the second
    // takes its freed slot.
    EXPECT_EQ(agent->GetCollisionId(), first);
    EXPECT_EQ(agent->GetDynamicObject(), second);
    EXPECT_EQ(second->GetOwner(), agent);

    // The object it holds again changes nothing.
    const uint32_t held = agent->GetCollisionId();
    // Adding the object the agent already holds keeps the same id and the same object.
    agent->AddCollision(second, 0);
    EXPECT_EQ(agent->GetCollisionId(), held);
    EXPECT_EQ(agent->GetDynamicObject(), second);

    // Another object's collision object is not taken from it.
    GameObject* other = Add("other", Collision2D::COLLISION_TYPE_RECTANGLE, 50.0f, 0.0f);
    // The other object's collision object keeps its owner, and the agent keeps its own id.
    agent->AddCollision(other->GetDynamicObject(), 0);
    EXPECT_EQ(agent->GetCollisionId(), held);
    EXPECT_EQ(other->GetDynamicObject()->GetOwner(), other);

    agent->RemoveCollision();
    EXPECT_EQ(agent->GetCollisionId(), 0u);
    EXPECT_EQ(agent->GetDynamicObject(), nullptr);
    EXPECT_FALSE(agent->ObjectInCollision());
    // Once the collision object is removed, the query has no buffer at all.
    EXPECT_EQ(agent->GetCollisionQuery().GetBuffer(), nullptr);

    // A layer the engine does not have takes nothing; the collision object
    // stays the caller's.
    std::unique_ptr<DynamicObject> refused(new DynamicObject());
    // Layer 7 has no partition, so the engine refuses the object. It stays unowned, and the
    // unique_ptr frees it.
    agent->AddCollision(refused.get(), 7);
    EXPECT_EQ(agent->GetCollisionId(), 0u);
    EXPECT_EQ(refused->GetOwner(), nullptr);
}

// A tile map held by a game object is reachable as its tile-map collision object, not as a dynamic
// object.
TEST_F(Brimwork_CollisionQueries, ATileMapIsFoundByItsOwnersName) {
    SmartPointer<GameObject> ground(new GameObject());
    ground->SetName("ground");
    auto* map = new Collision2D::TileMap();
    ground->AddCollision(map, 0);
    ASSERT_NE(ground->GetCollisionId(), 0u);
    EXPECT_EQ(ground->GetTileMapCollisionObject(), map);
    EXPECT_EQ(ground->GetDynamicObject(), nullptr);
    EXPECT_EQ(map->GetOwner(), ground.Get());

    GameObject* agent = Add("agent", Collision2D::COLLISION_TYPE_GEOMETRY, 0.0f, 0.0f);
    EXPECT_EQ(agent->GetTileMapCollisionObject(), nullptr);
    CollisionBuffer buffer;
    // The hand-filled contact holds the ground's collision id. NextTileMapContact commits it as a
    // valid contact, and the query resolves that id to the owner's name.
    buffer.tileMapContacts.Current().id = static_cast<int32_t>(ground->GetCollisionId());
    buffer.NextTileMapContact();
    const CollisionQuery query(&buffer);
    EXPECT_TRUE(query.IsCollidedWithTileMap("ground"));
    EXPECT_FALSE(query.IsCollidedWithTileMap("Ground"));
    // A dynamic object's id names no tile map.
    buffer.tileMapContacts[0].id = static_cast<int32_t>(agent->GetCollisionId());
    // The agent's id leads to a dynamic object rather than a tile map, so even its own name does
    // not match.
    EXPECT_FALSE(query.IsCollidedWithTileMap("agent"));
    ground->RemoveCollision();
}

// ------------------------------------------------------ without a game

TEST(Brimwork_CollisionQuery, WithoutABufferEveryAnswerIsEmpty) {
    // A query built without a buffer answers zero, null or false for every form.
    const CollisionQuery query;
    std::vector<uint8_t> result{1, 2};
    EXPECT_EQ(query.GetNumberOfCollidedSprites(false), 0);
    EXPECT_EQ(query.GetNumberOfCollidedSprites(true), 0);
    EXPECT_EQ(query.GetNumberOfCollidedCircles(), 0);
    EXPECT_EQ(query.GetNumberOfCollidedLineSegments(), 0);
    EXPECT_EQ(query.GetNumberOfCollidedTileMaps(), 0);
    EXPECT_EQ(query.GetCollidedSprite(0, true), nullptr);
    EXPECT_EQ(query.GetSpriteContact(0, false).rectangle, nullptr);
    EXPECT_EQ(query.GetSpriteContact(0, true).geometry, nullptr);
    EXPECT_EQ(query.GetCircleContact(0), nullptr);
    EXPECT_EQ(query.GetLineSegmentContact(0), nullptr);
    EXPECT_EQ(query.GetTileMapContact(0), nullptr);
    EXPECT_FALSE(query.IsCollidedWithSprite("", false));
    EXPECT_FALSE(query.IsCollidedWithSpriteLineSegment(0));
    EXPECT_FALSE(query.IsCollidedWithSpriteCircle(0));
    EXPECT_FALSE(query.IsCollidedWithLineSegment(0));
    EXPECT_FALSE(query.IsCollidedWithCircle(0));
    EXPECT_FALSE(query.IsCollidedWithTileMap(""));
    EXPECT_FALSE(query.IsMyLineSegmentCollided(Collision2D::FREE_USER_ID));
    EXPECT_FALSE(query.IsMyCircleCollided(0, 0));
    // result starts as {1, 2}, so the empty result shows that the call clears its output even when
    // it finds nothing.
    EXPECT_FALSE(query.GetTileMapNewEntries_UsingBoundingRectangle(255, -1, -1, 0, 0, 0, result));
    EXPECT_TRUE(result.empty());

    // A game object without a game, or without a collision object, has none.
    SmartPointer<GameObject> object(new GameObject());
    // A game object outside a game has no collision buffer and no collision object of either kind.
    EXPECT_EQ(object->GetCollisionQuery().GetBuffer(), nullptr);
    EXPECT_FALSE(object->ObjectInCollision());
    EXPECT_EQ(object->GetDynamicObject(), nullptr);
    EXPECT_EQ(object->GetTileMapCollisionObject(), nullptr);
}

// ------------------------------------------------------ tile-map entries

// A buffer with one tile-map contact holding the given new and static
// entries, all valid.
CollisionBuffer TileBuffer(const std::vector<Collision2D::TMAP_DATA>& newEntries,
                           const std::vector<Collision2D::TMAP_DATA_BASE>& staticEntries) {
    // Fills the buffer's current tile-map contact, then calls NextTileMapContact so that the
    // contact counts as valid. The buffer is returned by value.
    CollisionBuffer buffer;
    Collision2D::TMAP_C& contact = buffer.tileMapContacts.Current();
    for (const Collision2D::TMAP_DATA& entry : newEntries) contact.AddNewEntry(entry);
    for (const Collision2D::TMAP_DATA_BASE& e : staticEntries)
        contact.AddStaticEntry(e.id, e.cellX, e.cellY, e.collisionSide, e.hotSpotIndex);
    buffer.NextTileMapContact();
    return buffer;
}

using FrameworkTest::TileEntry;

TEST(Brimwork_CollisionQuery, TileEntryIndicesTakeOneByte) {
    std::vector<Collision2D::TMAP_DATA> entries;
    // Entry i has cellX i. Every other field matches the "any" arguments below, so all 300 entries
    // pass the filter.
    for (int32_t i = 0; i < 300; ++i) entries.push_back(TileEntry(1, i, 0, 1, 0));
    CollisionBuffer buffer = TileBuffer(entries, {});
    const CollisionQuery query(&buffer);
    std::vector<uint8_t> result;

    ASSERT_TRUE(query.GetTileMapNewEntries_UsingBoundingRectangle(255, -1, -1, 0, 0, 0, result));
    ASSERT_EQ(result.size(), 300u);
    // Indices are stored as uint8_t, so 299 becomes 299 - 256 = 43, 255 stays 255, and 256 wraps
    // to 0.
    EXPECT_EQ(result[299], 43);
    EXPECT_EQ(result[255], 255);
    EXPECT_EQ(result[256], 0);

    struct Case {
        int32_t first;
        size_t count;
    } cases[] = {{299, 1}, {300, 0}, {301, 0}, {-1, 0}, {-300, 0}};
    // The last argument is the first index to examine. 299 leaves one entry, while 300 and beyond,
    // or a negative start, leave none. result starts with three 9s to show that it is cleared, and
    // the call returns true only when it finds something.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        result.assign(3, 9);
        EXPECT_EQ(query.GetTileMapNewEntries_UsingBoundingRectangle(255, -1, -1, 0, 0, c.first, result), c.count > 0);
        EXPECT_EQ(result.size(), c.count);
    }
    // Only the valid entries count: a smaller count hides the rest.
    buffer.tileMapContacts[0].currentNewIdsNumber = 10;
    // Setting currentNewIdsNumber to 10 limits the search to the first 10 new entries, even though
    // 300 are stored.
    query.GetTileMapNewEntries_UsingBoundingRectangle(255, -1, -1, 0, 0, 0, result);
    EXPECT_EQ(result.size(), 10u);
    // Only the valid tile-map contacts count too.
    EXPECT_FALSE(query.GetTileMapNewEntries_UsingBoundingRectangle(255, -1, -1, 0, 1, 0, result));
    // The fifth argument picks the tile-map contact. 1 is past the single valid contact and -1 is
    // before it, so both calls find nothing, return false and leave result empty.
    EXPECT_FALSE(query.GetTileMapNewEntries_UsingBoundingRectangle(255, -1, -1, 0, -1, 0, result));
    EXPECT_TRUE(result.empty());
}

TEST(Brimwork_CollisionQuery, EachTileEntryFormComparesItsOwnFields) {
    // Entry i differs from entry 0 in one field only.
    const std::vector<Collision2D::TMAP_DATA> entries = {
        TileEntry(4, 2, 3, 1, 0),  // 0: the reference
        TileEntry(5, 2, 3, 1, 0),  // 1: id
        TileEntry(4, 9, 3, 1, 0),  // 2: cellX
        TileEntry(4, 2, 9, 1, 0),  // 3: cellY
        TileEntry(4, 2, 3, 2, 0),  // 4: side
        TileEntry(4, 2, 3, 1, 6),  // 5: hot spot
    };
    // Each static entry takes the id, cells, side and hot spot of the new entry at the same index.
    std::vector<Collision2D::TMAP_DATA_BASE> statics(entries.begin(), entries.end());
    CollisionBuffer buffer = TileBuffer(entries, statics);
    const CollisionQuery query(&buffer);
    using Result = std::vector<uint8_t>;
    struct Case {
        const char* name;
        // A pointer to a member function, so one table covers both rectangle forms.
        bool (CollisionQuery::*form)(uint8_t, int32_t, int32_t, int32_t, int32_t, int32_t, Result&) const;
        uint8_t id;
        int32_t cellX, cellY, side;
        Result expected;
    } rectangleCases[] = {
        {"new, all any", &CollisionQuery::GetTileMapNewEntries_UsingBoundingRectangle, 255, -1, -1, 0, {0, 1, 2, 3, 4, 5}},
        {"new, all four", &CollisionQuery::GetTileMapNewEntries_UsingBoundingRectangle, 4, 2, 3, 1, {0, 5}},
        {"static, side", &CollisionQuery::GetTileMapStaticEntries_UsingBoundingRectangle, 255, -1, -1, 2, {4}},
        {"static, cells", &CollisionQuery::GetTileMapStaticEntries_UsingBoundingRectangle, 255, 2, 3, 0, {0, 1, 4, 5}},
        {"static, id", &CollisionQuery::GetTileMapStaticEntries_UsingBoundingRectangle, 5, -1, -1, 0, {1}},
    };
    // An id of 255, a cell of -1 and a side of 0 each match anything. "new, all four" returns
    // entries 0 and 5 because the rectangle forms never compare the hot spot. "static, cells"
    // drops only entries 2 and 3, whose cells differ.
    for (const Case& c : rectangleCases) {
        SCOPED_TRACE(c.name);
        Result result;
        (query.*c.form)(c.id, c.cellX, c.cellY, c.side, 0, 0, result);
        EXPECT_EQ(result, c.expected);
    }

    Result result;
    // Hot spot on new entries: id, hot spot, cells and side.
    query.GetTileMapNewEntries_UsingHotSpot(4, 0, 2, 3, 1, 0, 0, result);
    // Arguments are id, hot spot, cells, side, contact and first index. Entry 4 fails on its side
    // of 2 and entry 5 fails on its hot spot of 6, leaving only entry 0.
    EXPECT_EQ(result, (Result{0}));
    query.GetTileMapNewEntries_UsingHotSpot(255, 6, -1, -1, 0, 0, 0, result);
    // With id and cells left open, hot spot 6 picks out entry 5 alone.
    EXPECT_EQ(result, (Result{5}));
    // Hot spot on static entries: no side to compare, so entry 4 passes.
    query.GetTileMapStaticEntries_UsingHotSpot(4, 0, 2, 3, 0, 0, result);
    // The static hot-spot form takes no side, so entry 4, which differs only in side, passes along
    // with entry 0.
    EXPECT_EQ(result, (Result{0, 4}));
}

}  // namespace
