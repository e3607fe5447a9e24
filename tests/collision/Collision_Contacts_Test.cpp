// Contacts found by a layer pass: rectangles, the pair test of geometry
// objects in its three regimes, the sub-stepped tests against static shapes
// and the plain tests of still objects. Every case is a small scene run
// through the engine for one pass; the records of both sides are read back.

#include <cmath>

#include "CollisionTestSupport.h"
#include "collision/Collision_Id.h"
#include "collision/Collision_Shapes.h"

using namespace CollisionTest;
using Math::Circle2D;
using Math::LineSegment2D;

namespace {

// The shapes of a one-frame actor, in object space. Segment k gets the user
// id base + k, circle k base + 50 + k.
struct Shapes {
    std::vector<LineSegment2D> segments;
    std::vector<Circle2D> circles;
    // The frame rectangle; by default the shapes' extent and a margin of 1.
    bool explicitBox = false;
    KivRect box{};
};

KivRect Extent(const Shapes& shapes) {
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    const auto take = [&](const Vector2D& p, float r) {
        left = std::fmin(left, p.x - r);
        right = std::fmax(right, p.x + r);
        bottom = std::fmin(bottom, p.y - r);
        top = std::fmax(top, p.y + r);
    };
    for (const LineSegment2D& s : shapes.segments) {
        take(s.A, 0);
        take(s.B, 0);
    }
    for (const Circle2D& c : shapes.circles) take(c.center, c.radius);
    return KivRect(top + 1, left - 1, right + 1, bottom - 1);
}

constexpr uint32_t kCircleIds = 50;

// One move of a geometry object in one pass.
struct Move {
    Vector2D from, to;
    float fromAngle = 0.0f, toAngle = 0.0f;
};

void ExpectVector(const Vector2D& actual, float x, float y, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

class ContactTest : public CollisionFixture {
protected:
    void SetUp() override {
        CollisionFixture::SetUp();
        engine.AddLayer();
        engine.SetLayerPartition(0, Vector2D(-500, -500), 1000, 1000, 100);
    }

    // A geometry object (collision type 1, thickness 4, colliding with Z 0)
    // that moves as given in the next pass.
    DynamicObject* Add(const Shapes& shapes, uint32_t idBase, const Move& move, Vector2D centre = Vector2D()) {
        ActorPointer actor(new CollisionActor());
        auto* animation = new CollisionAnimation();
        actor->AddCollisionAnimation(animation);
        auto* frame = new CollisionFrame();
        animation->AddCollisionFrame(frame);
        frame->SetBoundingRectangle(shapes.explicitBox ? shapes.box : Extent(shapes), true);
        for (size_t k = 0; k < shapes.segments.size(); ++k)
            frame->AddLineSegment(shapes.segments[k].A, shapes.segments[k].B, idBase + static_cast<uint32_t>(k), true);
        for (size_t k = 0; k < shapes.circles.size(); ++k)
            frame->AddCircle(shapes.circles[k].center, shapes.circles[k].radius,
                             idBase + kCircleIds + static_cast<uint32_t>(k), true);
        DynamicObject* object = NewDynamic(actor.get());
        actors.push_back(std::move(actor));
        object->SetCollisionType(COLLISION_TYPE_GEOMETRY);
        object->SetCollisionThickness(4.0f);
        object->SetCanCollid(0u, true);
        object->SetCenter(centre);
        engine.AddObject(object, 0, move.from);
        object->SetOrientation(move.fromAngle);
        object->ResetOldState();
        object->SetPosition(move.to);
        object->SetOrientation(move.toAngle);
        return object;
    }

    StaticCollisionLineSegment* AddSegment(Vector2D a, Vector2D b, uint32_t userId) {
        StaticCollisionLineSegment* segment = NewSegment(a, b);
        segment->SetUserId(userId);
        engine.AddObject(segment, 0, Vector2D());
        return segment;
    }

    StaticCollisionCircle* AddCircle(Vector2D centre, float radius, uint32_t userId) {
        StaticCollisionCircle* circle = NewCircle(centre, radius);
        circle->SetUserId(userId);
        engine.AddObject(circle, 0, Vector2D());
        return circle;
    }

    void Pass() { engine.Update(0.016f); }

    static const DGEO_C& Geometry(const DynamicObject* object, int32_t k = 0) {
        return object->GetCollisionBuffer().geometryContacts[k];
    }
    static uint32_t IdOf(const DynamicObject* object) {
        return MakeCollisionId(static_cast<uint32_t>(object->GetSlotIndex()) + 9535, 0, object->GetZCollision());
    }

    std::vector<ActorPointer> actors;
};

Shapes OneCircle(float radius, Vector2D at = Vector2D()) { return Shapes{{}, {Circle2D(at, radius)}}; }

}  // namespace

// ---------------------------------------------------------------- a moving object against a still one

TEST_F(ContactTest, CircleSweptIntoAStillCircleIsRecordedOnBothSides) {
    struct Case {
        const char* name;
        Vector2D bAt;
        float thickness;
        bool contact;
        Vector2D contactPosition, point, normal;
        float penetration;
    } cases[] = {
        // 20 sub-steps of 1.5: the circles touch in sub-step 14 at u = 1/3,
        // two thirds of the way.
        {"swept", {40, 0}, 4.0f, true, {20, 0}, {30, 0}, {-1, 0}, 10.0f},
        // Overlapping by 3 at the start: recorded at u = 0, at the old pose,
        // only while shallower than the thickness.
        {"overlap", {17, 0}, 4.0f, true, {0, 0}, {7, 0}, {-1, 0}, 3.0f},
        {"overlap deeper than the thickness", {17, 0}, 2.0f, false, {}, {}, {}, 0.0f},
        {"overlap with no thickness", {17, 0}, 0.0f, false, {}, {}, {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.Clear();
        SetUp();
        DynamicObject* a = Add(OneCircle(10), 100, {{0, 0}, {30, 0}});
        a->SetCollisionThickness(c.thickness);
        a->SetCanCollid(5u, true);
        DynamicObject* b = Add(OneCircle(10), 300, {c.bAt, c.bAt});
        b->SetZCollision(5);
        b->SetOwner(reinterpret_cast<Core::Object*>(b));
        Pass();
        EXPECT_EQ(a->interpolationSteps, 20);
        ASSERT_EQ(a->GetCollisionBuffer().geometryContacts.used, c.contact ? 1 : 0);
        ASSERT_EQ(b->GetCollisionBuffer().geometryContacts.used, c.contact ? 1 : 0);
        if (!c.contact) continue;

        const DGEO_C& mine = Geometry(a);
        EXPECT_EQ(static_cast<uint32_t>(mine.id), MakeCollisionId(static_cast<uint32_t>(b->GetSlotIndex()) + 9535, 0, 5));
        EXPECT_EQ(mine.owner, reinterpret_cast<Core::Object*>(b));
        ExpectVector(mine.contactPosition, c.contactPosition.x, c.contactPosition.y);
        ASSERT_EQ(mine.currentCirclesNumber, 1);
        EXPECT_EQ(mine.currentLineSegmentsNumber, 0);
        const CIR_C& hit = mine.circles[0];
        EXPECT_EQ(hit.numberOfIntersectedPoints, 1);
        ExpectVector(hit.contactPoint[0], c.point.x, c.point.y);
        ExpectVector(hit.normal[0], c.normal.x, c.normal.y);
        EXPECT_NEAR(hit.penetrationDistance, c.penetration, 1e-3f);
        EXPECT_EQ(hit.userId, 350u);
        EXPECT_EQ(hit.myCircleUserId[0], 150);
        EXPECT_EQ(hit.myLineSegmentUserId[0], FREE_USER_ID);

        // The still side: its old pose, the mirrored record.
        const DGEO_C& theirs = Geometry(b);
        EXPECT_EQ(static_cast<uint32_t>(theirs.id), IdOf(a));
        EXPECT_EQ(theirs.contactPosition, c.bAt);
        ASSERT_EQ(theirs.currentCirclesNumber, 1);
        const CIR_C& mirror = theirs.circles[0];
        ExpectVector(mirror.contactPoint[0], c.point.x, c.point.y);
        ExpectVector(mirror.normal[0], -c.normal.x, -c.normal.y);
        EXPECT_NEAR(mirror.penetrationDistance, c.penetration, 1e-3f);
        EXPECT_EQ(mirror.userId, 150u);
        EXPECT_EQ(mirror.myCircleUserId[0], 350);
    }
}

TEST_F(ContactTest, AnEarlierContactOfTheSubStepReplacesLaterOnes) {
    // Two circles of one object in a single sub-step against a still circle:
    // the second, dx ahead of the first, touches earlier, later or at once.
    struct Case {
        float dx;
        int32_t records;
        int32_t firstId;
        int32_t lastId;  // the one the still side receives
    } cases[] = {
        {0.25f, 1, 151, 151},
        {-0.25f, 1, 150, 150},
        {0.0f, 2, 150, 151},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        engine.Clear();
        SetUp();
        DynamicObject* a = Add(Shapes{{}, {Circle2D({0, 0}, 1), Circle2D({c.dx, 0}, 1)}}, 100, {{0, 0}, {1, 0}});
        DynamicObject* b = Add(OneCircle(1), 300, {{2.5f, 0}, {2.5f, 0}});
        Pass();
        ASSERT_EQ(a->interpolationSteps, 1);
        const DGEO_C& mine = Geometry(a);
        ASSERT_EQ(mine.currentCirclesNumber, c.records);
        EXPECT_EQ(mine.circles[0].myCircleUserId[0], c.firstId);
        EXPECT_EQ(mine.circles[c.records - 1].myCircleUserId[0], c.lastId);
        // Only the last record written is mirrored.
        ASSERT_EQ(Geometry(b).currentCirclesNumber, 1);
        EXPECT_EQ(Geometry(b).circles[0].userId, static_cast<uint32_t>(c.lastId));
        // The contact pose is that of the earliest contact.
        const float u = c.dx > 0 ? 0.25f : 0.5f;
        ExpectVector(mine.contactPosition, u, 0);
    }
}

TEST_F(ContactTest, ACollinearSlideIsKeptAfterAnEarlierContact) {
    // Segment 0 (front +x) reaches a wall at u = 0.5 with both end points;
    // segment 1's first end point slides along a ledge's line.
    Shapes mover{{LineSegment2D({0, 5}, {0, -5}), LineSegment2D({0, 20}, {0, 15})}, {}};
    Shapes walls{{LineSegment2D({0.5f, -10}, {0.5f, 10}), LineSegment2D({-10, 20}, {10, 20})}, {}};
    DynamicObject* a = Add(mover, 100, {{0, 0}, {1, 0}});
    a->SetCollisionThickness(0.0f);
    DynamicObject* b = Add(walls, 300, {{0, 0}, {0, 0}});
    Pass();
    const DGEO_C& mine = Geometry(a);
    ASSERT_EQ(mine.currentLineSegmentsNumber, 2);
    const LNS_C& wall = mine.lineSegments[0];
    EXPECT_EQ(wall.numberOfIntersectedPoints, 2);
    ExpectVector(wall.contactPoint[0], 0.5f, 5);
    ExpectVector(wall.contactPoint[1], 0.5f, -5);
    ExpectVector(wall.normal[0], -1, 0);
    EXPECT_EQ(wall.userId, 300u);
    EXPECT_EQ(wall.myLineSegmentUserId[0], 100);
    const LNS_C& slide = mine.lineSegments[1];
    EXPECT_EQ(slide.numberOfIntersectedPoints, 1);
    ExpectVector(slide.contactPoint[0], 1, 20);
    ExpectVector(slide.normal[0], 0, 1);
    EXPECT_EQ(slide.userId, 301u);
    EXPECT_EQ(slide.myLineSegmentUserId[0], 101);
    // The slide keeps the pose of the earlier contact.
    ExpectVector(mine.contactPosition, 0.5f, 0);
    // The still side receives the test's last record, mirrored.
    ASSERT_EQ(Geometry(b).currentLineSegmentsNumber, 1);
    EXPECT_EQ(Geometry(b).lineSegments[0].userId, 101u);
    EXPECT_EQ(Geometry(b).lineSegments[0].myLineSegmentUserId[0], 301);
    ExpectVector(Geometry(b).lineSegments[0].normal[0], 0, -1);
}

TEST_F(ContactTest, SegmentEndPointsReachingASegmentTogetherShareOneRecord) {
    // A segment (front down) at y 10.5 moves to y -0.5 in 11 sub-steps onto
    // a still segment along y 0 (front up); its end points are `rise` apart
    // in height.
    struct Case {
        float rise;
        Vector2D from, to;
        int32_t points;
    } cases[] = {
        {0.0004f, {0, 10.5f}, {0, -0.5f}, 2},
        {0.0006f, {0, 10.5f}, {0, -0.5f}, 1},
        // Coming from below, the end points leave the still segment's face.
        {0.0004f, {0, -10}, {0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rise);
        engine.Clear();
        SetUp();
        DynamicObject* a = Add(Shapes{{LineSegment2D({5, 0}, {-5, c.rise})}, {}}, 100, {c.from, c.to});
        a->SetCollisionThickness(0.0f);
        DynamicObject* b = Add(Shapes{{LineSegment2D({-20, 0}, {20, 0})}, {}}, 300, {{0, 0}, {0, 0}});
        Pass();
        if (c.points == 0) {
            EXPECT_EQ(a->GetCollisionBuffer().geometryContacts.used, 0);
            EXPECT_EQ(b->GetCollisionBuffer().geometryContacts.used, 0);
            continue;
        }
        const DGEO_C& mine = Geometry(a);
        ASSERT_EQ(mine.currentLineSegmentsNumber, 1);
        const LNS_C& hit = mine.lineSegments[0];
        ASSERT_EQ(hit.numberOfIntersectedPoints, c.points);
        ExpectVector(hit.contactPoint[0], 5, 0);
        ExpectVector(hit.normal[0], 0, 1);
        if (c.points == 2) {
            ExpectVector(hit.contactPoint[1], -5, 0);
            ExpectVector(hit.normal[1], 0, 1);
        }
        // The first end point meets y 0 halfway through the last sub-step and
        // ends the frame 0.5 below it.
        ExpectVector(mine.contactPosition, 0, 0);
        EXPECT_NEAR(hit.penetrationDistance, 0.5f, 1e-3f);
        EXPECT_EQ(Geometry(b).lineSegments[0].numberOfIntersectedPoints, c.points);
    }
}

TEST_F(ContactTest, ASegmentsMiddleEnteringACircleIsTrackedBackToItsEntry) {
    // A segment (front down) falls from y 10 to y 0 over a circle of radius
    // 2 at (0, -1.5), whose top it passes at 0.95 of the frame.
    DynamicObject* a = Add(Shapes{{LineSegment2D({5, 0}, {-5, 0})}, {}}, 100, {{0, 10}, {0, 0}});
    DynamicObject* b = Add(OneCircle(2, {0, -1.5f}), 300, {{0, 0}, {0, 0}});
    Pass();
    const DGEO_C& mine = Geometry(a);
    ExpectVector(mine.contactPosition, 0, 0.5f);
    ASSERT_EQ(mine.currentCirclesNumber, 1);
    EXPECT_EQ(mine.currentLineSegmentsNumber, 0);
    const CIR_C& hit = mine.circles[0];
    ExpectVector(hit.contactPoint[0], 0, 0.5f);
    ExpectVector(hit.normal[0], 0, 1);
    EXPECT_NEAR(hit.penetrationDistance, 0.5f, 1e-3f);
    EXPECT_EQ(hit.userId, 350u);
    EXPECT_EQ(hit.myLineSegmentUserId[0], 100);
    // The circle's side holds a contact with a segment.
    const DGEO_C& theirs = Geometry(b);
    ASSERT_EQ(theirs.currentLineSegmentsNumber, 1);
    EXPECT_EQ(theirs.currentCirclesNumber, 0);
    EXPECT_EQ(theirs.lineSegments[0].userId, 100u);
    EXPECT_EQ(theirs.lineSegments[0].myCircleUserId[0], 350);
    ExpectVector(theirs.lineSegments[0].normal[0], 0, -1);
}

TEST_F(ContactTest, TurningAboutACentreCarriesShapesWithTheObject) {
    // A stick of length 20 pivoting at its end, the rotation centre (10, 0)
    // in object space, placed at the world point (0, 0); it turns from 0 to
    // -90 degrees and its tip meets a floor at y -10 at -30 degrees.
    Shapes stick{{LineSegment2D({30, 0}, {10, 0})}, {}};
    stick.explicitBox = true;
    stick.box = KivRect(25, -15, 35, -25);
    DynamicObject* a = Add(stick, 100, {{0, 0}, {0, 0}, 0.0f, -90.0f}, Vector2D(10, 0));
    AddSegment({-100, -10}, {100, -10}, 7);
    Pass();
    ASSERT_EQ(a->GetCollisionBuffer().segmentContacts.used, 1);
    const LNS_C& hit = a->GetCollisionBuffer().segmentContacts[0];
    ASSERT_EQ(hit.numberOfIntersectedPoints, 1);
    ExpectVector(hit.contactPoint[0], 17.32f, -10, 0.05f);
    ExpectVector(hit.normal[0], 0, 1);
    EXPECT_NEAR(hit.contactOrientation, -30.0f, 0.2f);
    // The tip ends straight below the pivot, 10 below the floor.
    EXPECT_NEAR(hit.penetrationDistance, 10.0f, 0.05f);
    // The object's origin is 10 from the pivot, turned with it.
    ExpectVector(hit.contactPosition, -8.66f, 5.0f, 0.05f);
}

TEST_F(ContactTest, AMotionWithoutLengthIsJudgedByOverlapOnly) {
    // A circle at the rotation centre of a turning object does not move.
    struct Case {
        bool circle;
        Vector2D point, normal;
        float penetration;
    } cases[] = {
        // Static circle of radius 10 at (12, 0): overlap 3.
        {true, {2, 0}, {-1, 0}, 3.0f},
        // Static segment at y -3 (front up): overlap 2, recorded at the
        // circle's lowest point.
        {false, {0, -5}, {0, 1}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.circle);
        engine.Clear();
        SetUp();
        DynamicObject* a = Add(OneCircle(5), 100, {{0, 0}, {0, 0}, 0.0f, 30.0f});
        if (c.circle)
            AddCircle({12, 0}, 10, 7);
        else
            AddSegment({-100, -3}, {100, -3}, 7);
        Pass();
        const CollisionBuffer& buffer = a->GetCollisionBuffer();
        ASSERT_EQ(buffer.circleContacts.used + buffer.segmentContacts.used, 1);
        const PointContact& hit = c.circle ? static_cast<const PointContact&>(buffer.circleContacts[0])
                                           : static_cast<const PointContact&>(buffer.segmentContacts[0]);
        ASSERT_EQ(hit.numberOfIntersectedPoints, 1);
        ExpectVector(hit.contactPoint[0], c.point.x, c.point.y);
        ExpectVector(hit.normal[0], c.normal.x, c.normal.y);
        EXPECT_NEAR(hit.penetrationDistance, c.penetration, 1e-3f);
        EXPECT_EQ(hit.contactOrientation, 0.0f);
        ExpectVector(hit.contactPosition, 0, 0);
    }
}

// ---------------------------------------------------------------- two moving objects

TEST_F(ContactTest, BothMovingPlacesEachObjectAtItsOwnContact) {
    struct Case {
        const char* name;
        Move a, b;
        int32_t stepsA, stepsB;
        Vector2D contactA, contactB;  // contact positions
        Vector2D pointA, normalA;     // A's record (mirrored into B)
    } cases[] = {
        // Head on, 7 and 3 steps: seven sub-steps of 1/7. A's pass finds
        // the touch in sub-step 4 (B held at its start, 15 - 9/7); B's pass
        // never runs and B is placed at the end of that sub-step, 4/7.
        {"head on", {{0, 0}, {7, 0}}, {{15, 0}, {12, 0}}, 7, 3, {3.7143f, 0}, {15 - 12.0f / 7, 0}, {8.7143f, 0},
         {-1, 0}},
        // A moves away from B, which catches up: A's pass never approaches;
        // B's finds the touch in sub-step 6 against A held at its end, 12/7,
        // and A is placed there.
        {"chase", {{0, 0}, {2, 0}}, {{-14, 0}, {-7, 0}}, 2, 7, {12.0f / 7, 0}, {-10 + 12.0f / 7, 0},
         {12.0f / 7 - 5, 0}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.Clear();
        SetUp();
        DynamicObject* a = Add(OneCircle(5), 100, c.a);
        DynamicObject* b = Add(OneCircle(5), 300, c.b);
        Pass();
        EXPECT_EQ(a->interpolationSteps, c.stepsA);
        EXPECT_EQ(b->interpolationSteps, c.stepsB);
        ASSERT_EQ(a->GetCollisionBuffer().geometryContacts.used, 1);
        ASSERT_EQ(b->GetCollisionBuffer().geometryContacts.used, 1);
        ExpectVector(Geometry(a).contactPosition, c.contactA.x, c.contactA.y);
        ExpectVector(Geometry(b).contactPosition, c.contactB.x, c.contactB.y);
        ASSERT_EQ(Geometry(a).currentCirclesNumber, 1);
        ASSERT_EQ(Geometry(b).currentCirclesNumber, 1);
        const CIR_C& mine = Geometry(a).circles[0];
        const CIR_C& theirs = Geometry(b).circles[0];
        ExpectVector(mine.contactPoint[0], c.pointA.x, c.pointA.y);
        ExpectVector(mine.normal[0], c.normalA.x, c.normalA.y);
        ExpectVector(theirs.contactPoint[0], c.pointA.x, c.pointA.y);
        ExpectVector(theirs.normal[0], -c.normalA.x, -c.normalA.y);
        EXPECT_EQ(mine.userId, 350u);
        EXPECT_EQ(theirs.userId, 150u);
        EXPECT_EQ(static_cast<uint32_t>(Geometry(a).id), IdOf(b));
        EXPECT_EQ(static_cast<uint32_t>(Geometry(b).id), IdOf(a));
    }
}

// ---------------------------------------------------------------- two still objects

TEST_F(ContactTest, StillObjectsAreTestedOnlyForACarrierThatUpdatesOnIdle) {
    for (bool idle : {false, true}) {
        SCOPED_TRACE(idle);
        engine.Clear();
        SetUp();
        // Two crossing segments: A's along x, B's along y through (2, 0).
        DynamicObject* a = Add(Shapes{{LineSegment2D({-5, 0}, {5, 0})}, {}}, 100, {{0, 0}, {0, 0}});
        DynamicObject* b = Add(Shapes{{LineSegment2D({0, -5}, {0, 5})}, {}}, 300, {{2, 1}, {2, 1}});
        a->SetUpdateOnIdle(idle);
        Pass();
        ASSERT_EQ(a->GetCollisionBuffer().geometryContacts.used, idle ? 1 : 0);
        ASSERT_EQ(b->GetCollisionBuffer().geometryContacts.used, idle ? 1 : 0);
        if (!idle) continue;
        const DGEO_C& mine = Geometry(a);
        const DGEO_C& theirs = Geometry(b);
        EXPECT_EQ(mine.contactPosition, Vector2D(0, 0));
        EXPECT_EQ(theirs.contactPosition, Vector2D(2, 1));
        ASSERT_EQ(mine.currentLineSegmentsNumber, 1);
        ASSERT_EQ(theirs.currentLineSegmentsNumber, 1);
        const LNS_C& hit = mine.lineSegments[0];
        const LNS_C& mirror = theirs.lineSegments[0];
        EXPECT_EQ(hit.numberOfIntersectedPoints, 1);
        ExpectVector(hit.contactPoint[0], 2, 0);
        ExpectVector(mirror.contactPoint[0], 2, 0);
        // B's segment runs along +y: its front is -x.
        ExpectVector(hit.normal[0], -1, 0);
        ExpectVector(mirror.normal[0], 1, 0);
        EXPECT_EQ(hit.userId, 300u);
        EXPECT_EQ(mirror.userId, 100u);
        EXPECT_EQ(hit.myLineSegmentUserId[0], 100);
        EXPECT_EQ(mirror.myLineSegmentUserId[0], 300);
        EXPECT_EQ(hit.penetrationDistance, 0.0f);
    }
}

TEST_F(ContactTest, StillCirclesTakeTheirNormalBetweenWorldCentres) {
    // Two circles, each centred on its own object's origin, overlap: the
    // normal runs between the centres where they stand, from B's to A's.
    DynamicObject* a = Add(OneCircle(5), 100, {{0, 0}, {0, 0}});
    DynamicObject* b = Add(OneCircle(5), 300, {{0, 8}, {0, 8}});
    a->SetUpdateOnIdle(true);
    Pass();
    ASSERT_EQ(a->GetCollisionBuffer().geometryContacts.used, 1);
    ASSERT_EQ(Geometry(a).currentCirclesNumber, 1);
    ASSERT_EQ(Geometry(b).currentCirclesNumber, 1);
    const CIR_C& hit = Geometry(a).circles[0];
    EXPECT_EQ(hit.numberOfIntersectedPoints, 2);
    ExpectVector(hit.normal[0], 0, -1);
    ExpectVector(hit.normal[1], 0, -1);
    ExpectVector(Geometry(b).circles[0].normal[0], 0, 1);
}

// ---------------------------------------------------------------- static shapes

TEST_F(ContactTest, AStaticSegmentIsMetOnlyThroughItsFront) {
    struct Case {
        const char* name;
        bool reversed;
        Move move;
        bool contact;
        Vector2D normal, contactPosition;
    } cases[] = {
        {"falling on the front", false, {{0, 20}, {0, 0}}, true, {0, 1}, {0, 5}},
        {"rising to the back", false, {{0, -20}, {0, 0}}, false, {}, {}},
        {"falling on the back", true, {{0, 20}, {0, 0}}, false, {}, {}},
        {"rising to the front", true, {{0, -20}, {0, 0}}, true, {0, -1}, {0, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.Clear();
        SetUp();
        DynamicObject* a = Add(OneCircle(5), 100, c.move);
        StaticCollisionLineSegment* floor = c.reversed ? AddSegment({100, 0}, {-100, 0}, 77)
                                                       : AddSegment({-100, 0}, {100, 0}, 77);
        floor->SetZCollision(3);
        a->SetCanCollid(3u, true);
        Pass();
        const CollisionBuffer& buffer = a->GetCollisionBuffer();
        ASSERT_EQ(buffer.segmentContacts.used, c.contact ? 1 : 0);
        EXPECT_EQ(buffer.circleContacts.used, 0);
        if (!c.contact) continue;
        const LNS_C& hit = buffer.segmentContacts[0];
        EXPECT_EQ(static_cast<uint32_t>(hit.id), MakeCollisionId(floor->serialId + 3535, 0, 3));
        EXPECT_EQ(hit.userId, 77u);
        ASSERT_EQ(hit.numberOfIntersectedPoints, 1);
        ExpectVector(hit.contactPoint[0], 0, 0);
        ExpectVector(hit.normal[0], c.normal.x, c.normal.y);
        EXPECT_NEAR(hit.penetrationDistance, 5.0f, 1e-3f);
        EXPECT_EQ(hit.myCircleUserId[0], 150);
        ExpectVector(hit.contactPosition, c.contactPosition.x, c.contactPosition.y);
    }
}

TEST_F(ContactTest, AStaticShapeRecordCollectsThePointsOfOneMoment) {
    {
        SCOPED_TRACE("five circles at once on a static circle");
        std::vector<Circle2D> five(5, Circle2D({0, 0}, 5));
        DynamicObject* a = Add(Shapes{{}, five}, 100, {{0, 30}, {0, 0}});
        StaticCollisionCircle* rock = AddCircle({0, -10}, 10, 9);
        Pass();
        ASSERT_EQ(a->GetCollisionBuffer().circleContacts.used, 1);
        const CIR_C& hit = a->GetCollisionBuffer().circleContacts[0];
        EXPECT_EQ(static_cast<uint32_t>(hit.id), MakeCollisionId(rock->serialId + 535, 0, 0));
        EXPECT_EQ(hit.numberOfIntersectedPoints, 4);
        const int32_t ids[4] = {150, 151, 152, 154};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(hit.myCircleUserId[k], ids[k]);
            ExpectVector(hit.contactPoint[k], 0, 0);
            ExpectVector(hit.normal[k], 0, 1);
        }
        // Touching at centre height 5 of a fall from 30 to 0.
        ExpectVector(hit.contactPosition, 0, 5);
        EXPECT_NEAR(hit.penetrationDistance, 5.0f, 1e-3f);
    }
    {
        SCOPED_TRACE("a segment's end point and a circle on a static segment");
        engine.Clear();
        SetUp();
        // The segment's lower end and the circle's bottom are both at -5;
        // 16 sub-steps of 1 from y 16 bring them to y 0 at once.
        DynamicObject* a =
            Add(Shapes{{LineSegment2D({0, -5}, {0, 5})}, {Circle2D({20, 0}, 5)}}, 100, {{0, 16}, {0, 0}});
        AddSegment({-100, 0}, {100, 0}, 8);
        Pass();
        ASSERT_EQ(a->GetCollisionBuffer().segmentContacts.used, 1);
        const LNS_C& hit = a->GetCollisionBuffer().segmentContacts[0];
        ASSERT_EQ(hit.numberOfIntersectedPoints, 2);
        EXPECT_EQ(hit.myLineSegmentUserId[0], 100);
        EXPECT_EQ(hit.myCircleUserId[0], FREE_USER_ID);
        EXPECT_EQ(hit.myCircleUserId[1], 150);
        EXPECT_EQ(hit.myLineSegmentUserId[1], FREE_USER_ID);
        ExpectVector(hit.contactPoint[0], 0, 0);
        ExpectVector(hit.contactPoint[1], 20, 0);
        ExpectVector(hit.contactPosition, 0, 5);
        EXPECT_EQ(hit.userId, 8u);
    }
    {
        SCOPED_TRACE("two static shapes, two records");
        engine.Clear();
        SetUp();
        DynamicObject* a = Add(OneCircle(5), 100, {{0, 20}, {0, 0}});
        AddSegment({-100, 0}, {100, 0}, 8);
        AddSegment({-100, 1}, {100, 1}, 9);
        Pass();
        ASSERT_EQ(a->GetCollisionBuffer().segmentContacts.used, 2);
        EXPECT_NE(a->GetCollisionBuffer().segmentContacts[0].userId, a->GetCollisionBuffer().segmentContacts[1].userId);
    }
}

TEST_F(ContactTest, AnEndPointInsideACircleLeavingItIsNoSweptContact) {
    // A circle of radius 5 at (0, 0) moves off to (3, 0) past a static
    // segment whose first end point (-4.5, 0) lies inside it from the start.
    // The point never enters the circle: it can only be an overlap, and at
    // a depth of 9.5 along its way out it is deeper than the thickness.
    DynamicObject* a = Add(OneCircle(5), 100, {{0, 0}, {3, 0}});
    AddSegment({-4.5f, 0}, {-4.5f, 20}, 7);
    Pass();
    EXPECT_EQ(a->interpolationSteps, 3);
    EXPECT_EQ(a->GetCollisionBuffer().segmentContacts.used, 0);

    // An end point reached from outside is a swept contact: the circle
    // moving to (-3, 0) meets (-7, 3) at the end of its last sub-step.
    engine.Clear();
    SetUp();
    a = Add(OneCircle(5), 100, {{0, 0}, {-3, 0}});
    AddSegment({-7, 20}, {-7, 3}, 7);
    Pass();
    ASSERT_EQ(a->GetCollisionBuffer().segmentContacts.used, 1);
    const LNS_C& hit = a->GetCollisionBuffer().segmentContacts[0];
    ExpectVector(hit.contactPoint[0], -7, 3);
    ExpectVector(hit.contactPosition, -3, 0);
}

TEST_F(ContactTest, StillObjectAgainstStaticShapes) {
    {
        SCOPED_TRACE("three collinear segments on a static segment");
        std::vector<LineSegment2D> three = {LineSegment2D({-30, 0}, {-20, 0}), LineSegment2D({-10, 0}, {0, 0}),
                                            LineSegment2D({10, 0}, {20, 0})};
        DynamicObject* a = Add(Shapes{three, {}}, 100, {{0, 0}, {0, 0}});
        a->SetUpdateOnIdle(true);
        a->SetOwner(nullptr);
        StaticCollisionLineSegment* floor = AddSegment({-100, 0}, {100, 0}, 8);
        floor->SetOwner(reinterpret_cast<Core::Object*>(floor));
        Pass();
        ASSERT_EQ(a->GetCollisionBuffer().segmentContacts.used, 1);
        const LNS_C& hit = a->GetCollisionBuffer().segmentContacts[0];
        EXPECT_EQ(hit.numberOfIntersectedPoints, 4);
        ExpectVector(hit.contactPoint[2], 10, 0);
        ExpectVector(hit.contactPoint[3], 20, 0);
        EXPECT_EQ(hit.myLineSegmentUserId[1], 100);
        EXPECT_EQ(hit.myLineSegmentUserId[2], 102);
        EXPECT_EQ(hit.myLineSegmentUserId[3], 102);
        ExpectVector(hit.normal[3], 0, 1);
        EXPECT_EQ(hit.owner, reinterpret_cast<Core::Object*>(floor));
        EXPECT_EQ(static_cast<uint32_t>(hit.id), MakeCollisionId(floor->serialId + 3535, 0, 0));
        EXPECT_EQ(hit.contactPosition, Vector2D(0, 0));
    }
    {
        // A circle at (10, 0) of an object turned by 90 degrees stands at
        // (0, 10): the normal runs from the static centre to it in the world.
        SCOPED_TRACE("static circle normal");
        engine.Clear();
        SetUp();
        DynamicObject* a = Add(OneCircle(5, {10, 0}), 100, {{0, 0}, {0, 0}, 90.0f, 90.0f});
        a->SetUpdateOnIdle(true);
        AddCircle({0, -2}, 10, 9);
        Pass();
        ASSERT_EQ(a->GetCollisionBuffer().circleContacts.used, 1);
        const CIR_C& hit = a->GetCollisionBuffer().circleContacts[0];
        EXPECT_EQ(hit.numberOfIntersectedPoints, 2);
        ExpectVector(hit.normal[0], 0, 1);
        ExpectVector(hit.normal[1], 0, 1);
        EXPECT_EQ(hit.contactOrientation, 90.0f);
    }
}

TEST_F(ContactTest, AStaticShapeOutOfReachLeavesTheSweepsLastPose) {
    // The only static shape in the object's cell lies far from its path:
    // the object's pose of the last sub-step is still what a sweep leaves
    // in its step position and scratch shapes, and what its block saves.
    Shapes body{{LineSegment2D({-2, -2}, {2, -2})}, {Circle2D({0, 0}, 2)}};
    DynamicObject* a = Add(body, 100, {{10, 10}, {15, 10}});
    AddSegment({80, 80}, {90, 80}, 7);
    Pass();
    EXPECT_EQ(a->GetCollisionBuffer().segmentContacts.used, 0);
    ExpectVector(a->stepPosition, 15, 10);
    ExpectVector(a->scratchWorldCircles[0].center, 15, 10);
    ExpectVector(a->scratchWorldLineSegments[0].A, 13, 8);
    ExpectVector(a->scratchWorldLineSegments[0].B, 17, 8);

    // The same motion with the segment within reach (still untouched)
    // saves the same block.
    const std::vector<uint8_t> far = Bytes([&](Core::File& file) { a->Save(file); });
    engine.Clear();
    SetUp();
    a = Add(body, 100, {{10, 10}, {15, 10}});
    AddSegment({0, 14}, {30, 14}, 7);
    Pass();
    EXPECT_EQ(a->GetCollisionBuffer().segmentContacts.used, 0);
    EXPECT_EQ(Bytes([&](Core::File& file) { a->Save(file); }), far);
}

// ---------------------------------------------------------------- rectangles

TEST_F(ContactTest, RectanglesTouchAtTheFirstStepSharingAUnit) {
    const KivRect box(10, -10, 10, -10);
    struct Case {
        const char* name;
        Move a, b;
        uint8_t typeA;
        bool contact;
        Vector2D contactA, contactB;
        KivRect common;
    } cases[] = {
        // Both take 10 steps; their boxes share exactly one unit at the end.
        {"at the end", {{-19.5f, 0}, {-9.5f, 0}}, {{19.5f, 0}, {9.5f, 0}}, 0, true, {-9.5f, 0}, {9.5f, 0},
         {10, -0.5f, 0.5f, -10}},
        {"0.9 units", {{-19.55f, 0}, {-9.55f, 0}}, {{19.55f, 0}, {9.55f, 0}}, 0, false, {}, {}, {}},
        // 10 and 4 steps: B moves 0.4 a step, reaching its end at the 10th.
        {"own displacement per common step", {{-19.5f, 0}, {-9.5f, 0}}, {{13.5f, 0}, {9.5f, 0}}, 0, true,
         {-9.5f, 0}, {9.5f, 0}, {10, -0.5f, 0.5f, -10}},
        // A geometry object meets a rectangle object by rectangles.
        {"geometry against rectangle", {{-19.5f, 0}, {-9.5f, 0}}, {{19.5f, 0}, {9.5f, 0}}, 1, true, {-9.5f, 0},
         {9.5f, 0}, {10, -0.5f, 0.5f, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.Clear();
        SetUp();
        Shapes shapes{{}, {Circle2D({0, 0}, 1)}, true, box};
        DynamicObject* a = Add(shapes, 100, c.a);
        DynamicObject* b = Add(shapes, 300, c.b);
        a->SetCollisionType(c.typeA);
        b->SetCollisionType(COLLISION_TYPE_RECTANGLE);
        b->SetOwner(reinterpret_cast<Core::Object*>(b));
        Pass();
        ASSERT_EQ(a->GetCollisionBuffer().rectangleContacts.used, c.contact ? 1 : 0);
        ASSERT_EQ(b->GetCollisionBuffer().rectangleContacts.used, c.contact ? 1 : 0);
        EXPECT_EQ(a->GetCollisionBuffer().geometryContacts.used, 0);
        if (!c.contact) continue;
        const BRECT_C& mine = a->GetCollisionBuffer().rectangleContacts[0];
        const BRECT_C& theirs = b->GetCollisionBuffer().rectangleContacts[0];
        ExpectVector(mine.contactPosition, c.contactA.x, c.contactA.y);
        ExpectVector(theirs.contactPosition, c.contactB.x, c.contactB.y);
        EXPECT_EQ(mine.rectangleIntersection, c.common);
        EXPECT_EQ(theirs.rectangleIntersection, c.common);
        EXPECT_EQ(static_cast<uint32_t>(mine.id), IdOf(b));
        EXPECT_EQ(static_cast<uint32_t>(theirs.id), IdOf(a));
        EXPECT_EQ(mine.owner, reinterpret_cast<Core::Object*>(b));
        EXPECT_EQ(mine.contactOrientation, 0.0f);
    }
}

TEST_F(ContactTest, ATurningRectangleGrowsStepByStep) {
    // A 40 x 2 bar turns from 0 to 90 degrees in 20 steps about its centre
    // at (0, 0). Each step's rectangle is the last one turned once more, so
    // it grows faster than the bar's own box: its top reaches 12.23 at
    // step 7 (31.5 degrees), one unit into a 2 x 2 box at (0, 12), where
    // the bar's box at that angle only reaches 11.3.
    Shapes bar{{}, {Circle2D({0, 0}, 1)}, true, KivRect(1, -20, 20, -1)};
    DynamicObject* a = Add(bar, 100, {{0, 0}, {0, 0}, 0.0f, 90.0f});
    a->SetCollisionType(COLLISION_TYPE_RECTANGLE);
    Shapes block{{}, {Circle2D({0, 0}, 1)}, true, KivRect(1, -1, 1, -1)};
    DynamicObject* b = Add(block, 300, {{0, 12}, {0, 12}});
    b->SetCollisionType(COLLISION_TYPE_RECTANGLE);
    Pass();
    EXPECT_EQ(a->interpolationSteps, 20);
    ASSERT_EQ(a->GetCollisionBuffer().rectangleContacts.used, 1);
    const BRECT_C& hit = a->GetCollisionBuffer().rectangleContacts[0];
    EXPECT_NEAR(hit.contactOrientation, 31.5f, 1e-3f);
    EXPECT_NEAR(hit.rectangleIntersection.top, 12.23f, 0.01f);
    EXPECT_EQ(hit.rectangleIntersection.bottom, 11.0f);
    ExpectVector(hit.contactPosition, 0, 0);
    // The still box is not turned: its record holds its own box.
    ASSERT_EQ(b->GetCollisionBuffer().rectangleContacts.used, 1);
    EXPECT_EQ(b->GetCollisionBuffer().rectangleContacts[0].contactOrientation, 0.0f);
}

TEST_F(ContactTest, ATurningRectangleTurnsAboutItsCentre) {
    // A 2 x 20 bar pivoting at its lower end (the centre (0, -10)), placed
    // with the pivot at (0, 0), falls from upright towards flat along -x in
    // 20 steps of 4.5 degrees. Its step rectangle, turned about the pivot
    // and growing step by step, reaches a block left of the pivot at 54
    // degrees, while the origin's path stays on the circle about the pivot.
    Shapes bar{{}, {Circle2D({0, 0}, 1)}, true, KivRect(10, -1, 1, -10)};
    DynamicObject* a = Add(bar, 100, {{0, 0}, {0, 0}, 0.0f, 90.0f}, Vector2D(0, -10));
    a->SetCollisionType(COLLISION_TYPE_RECTANGLE);
    Shapes block{{}, {Circle2D({0, 0}, 1)}, true, KivRect(5, -1, 1, -5)};
    DynamicObject* b = Add(block, 300, {{-19.5f, 0}, {-19.5f, 0}});
    b->SetCollisionType(COLLISION_TYPE_RECTANGLE);
    Pass();
    ASSERT_EQ(a->GetCollisionBuffer().rectangleContacts.used, 1);
    const BRECT_C& hit = a->GetCollisionBuffer().rectangleContacts[0];
    EXPECT_NEAR(hit.contactOrientation, 54.0f, 1e-3f);
    // The grown box's left edge, one unit into the block.
    EXPECT_NEAR(hit.rectangleIntersection.left, -19.62f, 0.01f);
    // The object's origin, 10 above the pivot when upright, turned with it.
    ExpectVector(hit.contactPosition, -8.090f, 5.878f, 0.01f);
}

// ---------------------------------------------------------------- repeatability

TEST_F(ContactTest, APassFromOneStartSavesIdenticalBuffers) {
    const auto run = [&] {
        engine.Clear();
        SetUp();
        AddSegment({-100, 0}, {100, 0}, 1);
        AddSegment({40, -50}, {40, 50}, 2);
        AddCircle({-30, 10}, 6, 3);
        std::vector<DynamicObject*> objects;
        Shapes body{{LineSegment2D({4, -4}, {-4, -4}), LineSegment2D({-4, 4}, {4, 4})}, {Circle2D({0, 0}, 4)}};
        objects.push_back(Add(body, 100, {{0, 20}, {3, 2}, 0, 15}));
        objects.push_back(Add(body, 200, {{6, 20}, {6, 3}}));
        objects.push_back(Add(body, 300, {{-30, 30}, {-28, 14}, 10, -5}));
        objects.push_back(Add(body, 400, {{34, 5}, {38, 5}}));
        objects.push_back(Add(body, 500, {{5, 10}, {5, 10}}));
        objects.back()->SetUpdateOnIdle(true);
        objects.push_back(Add(OneCircle(6), 600, {{-10, 40}, {-10, 40}}));
        objects.back()->SetCollisionType(COLLISION_TYPE_RECTANGLE);
        Pass();
        std::vector<uint8_t> bytes;
        int32_t contacts = 0;
        for (DynamicObject* object : objects) {
            const CollisionBuffer& buffer = object->GetCollisionBuffer();
            contacts += buffer.geometryContacts.used + buffer.segmentContacts.used + buffer.circleContacts.used +
                        buffer.rectangleContacts.used;
            const std::vector<uint8_t> one = Bytes([&](Core::File& file) { buffer.Save(file); });
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        EXPECT_GT(contacts, 3);
        return bytes;
    };
    const std::vector<uint8_t> first = run();
    EXPECT_EQ(run(), first);
}
