// The dynamic object: settings, pose, world geometry, copies and its block.

#include <cmath>
#include <cstring>

#include "CollisionTestSupport.h"

using namespace CollisionTest;

namespace {

// Compares both coordinates within 1e-4. It is used for points that went through a rotation, where
// sine and cosine of 90 degrees are not exact in float.
void ExpectNear(const Vector2D& p, float x, float y) {
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
}

}  // namespace

using DynamicObjects = CollisionFixture;

TEST_F(DynamicObjects, ZCollisionAndCanCollideKeepToTheirTable) {
    DynamicObject object;
    object.SetZCollision(255);
    // The setter keeps Z below 255: 255 is stored as 254, and 254 is kept as it is.
    EXPECT_EQ(object.GetZCollision(), 254);
    object.SetZCollision(254);
    EXPECT_EQ(object.GetZCollision(), 254);
    // 255 names the same entry as 254: the table has 255 entries.
    object.SetCanCollid(255u, true);
    EXPECT_TRUE(object.GetCanCollid(254));
    EXPECT_TRUE(object.GetCanCollid(255));
    // Only 255 is folded onto 254; the neighbouring entry 253 stays unset.
    EXPECT_FALSE(object.GetCanCollid(253));
}

TEST_F(DynamicObjects, PoseKeepsTheWorldPointAcrossCentreChanges) {
    DynamicObject object;
    object.SetPosition(Vector2D(5, 5));
    object.SetOldPosition(Vector2D(1, 1));
    object.SetCenter(Vector2D(10, 0));
    // Position is stored less the centre, so the world point stays put. With world point (5, 5)
    // and new centre (10, 0), the stored position becomes (-5, 5). The old position is not
    // shifted.
    EXPECT_EQ(object.position, Vector2D(-5, 5));
    EXPECT_EQ(object.center, Vector2D(10, 0));
    EXPECT_EQ(object.oldPosition, Vector2D(1, 1));
    object.SetPosition(Vector2D(20, 3));
    // After the centre change, a world point (20, 3) is stored as (20, 3) - (10, 0) = (10, 3).
    EXPECT_EQ(object.position, Vector2D(10, 3));
}

TEST_F(DynamicObjects, StepsFollowTravelAndTurn) {
    ActorPointer actor = MakeActor({{{1, 0, 0}}});
    struct Case {
        Vector2D move;
        float turn;
        int32_t steps;
        bool moved;
    } cases[] = {
        {{3, 4}, 2, 5, true}, {{0.2f, 0}, 0, 1, true}, {{100, 0}, 0, 20, true}, {{0, 0}, 0, 1, false}, {{0, 0}, 30, 20, true},
        {{0, 0}, 7.6f, 8, true},
    };
    for (const Case& c : cases) {
        DynamicObject object;
        object.AttachCollisionActor(actor.get(), 0, 0);
        object.SetPosition(Vector2D(50, 50));
        // Makes (50, 50) the old pose, so travel and turn are measured from there.
        object.ResetOldState();
        object.SetPosition(Vector2D(50, 50) + c.move);
        object.SetOrientation(c.turn);
        object.UpdateGeometry();
        EXPECT_EQ(object.interpolationSteps, c.steps);
        EXPECT_EQ(object.interpolation, c.moved);
        // Each step carries an equal share of the move, for example 3 / 5 = 0.6 in x for the first
        // case.
        EXPECT_NEAR(object.stepDisplacement.x, c.move.x / static_cast<float>(c.steps), 1e-5f);
        EXPECT_NEAR(object.stepRotation, c.turn / static_cast<float>(c.steps), 1e-5f);
    }
    // A larger maximum lets a long move take more steps.
    SetMaximumInterpolationValue(50);
    DynamicObject object;
    object.AttachCollisionActor(actor.get(), 0, 0);
    object.SetPosition(Vector2D(100, 0));
    // No ResetOldState here, so the travel of 100 is measured from the default old position at the
    // origin. It now stops at the raised maximum of 50.
    object.UpdateGeometry();
    EXPECT_EQ(object.interpolationSteps, 50);
}

TEST_F(DynamicObjects, APoseIsTheProductOfItsMatricesBitForBit) {
    // The pose kept between calls must give the very floats of the matrix
    // product, signed zeros included, as these reach contact points and the
    // saved step position. Angles repeat and change sign to reach the kept
    // rotation both ways; the centres and places include negative zeros, as
    // flipped frames make them.
    struct Case {
        Vector2D centre, at;
        float degrees;
    } cases[] = {
        {{0, 0}, {0, 0}, 0.0f},
        {{0, 0}, {0, 0}, -0.0f},
        {{0, 0}, {-0.0f, 3}, -0.0f},
        {{-0.0f, 0}, {0, -0.0f}, 0.0f},
        {{1, -2}, {0, 0}, 0.0f},
        {{1, -2}, {5, 7}, 30.0f},
        {{1, -2}, {5, 7}, 30.0f},
        {{0, 0}, {-1, 0}, 180.0f},
        {{0, 0}, {0, 0}, 90.0f},
        {{-0.0f, -0.0f}, {-0.0f, -0.0f}, -0.0f},
    };
    // One object serves every case, so a rotation kept from the previous call is reused by the
    // repeated 30-degree case and replaced when the angle or its sign changes.
    DynamicObject object;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " at " << c.at.x << ", " << c.at.y);
        object.center = c.centre;
        const Math::Matrix3 expected = Math::Matrix3::Translation(c.at + c.centre) *
                                       Math::Matrix3::Rotation(c.degrees) * Math::Matrix3::Translation(-c.centre);
        const Math::Matrix3 pose = object.PoseMatrix(c.at, c.degrees);
        // memcmp compares the bits, so a 0.0 where -0.0 is expected fails. EXPECT_EQ on floats
        // would let that pass.
        EXPECT_EQ(std::memcmp(pose.m, expected.m, sizeof(pose.m)), 0);
    }
}

TEST_F(DynamicObjects, PointsAtATimeTurnAboutTheRotationCentre) {
    DynamicObject object;
    object.SetPosition(Vector2D(10, 0));
    object.SetOrientation(90);
    // Old pose equals new pose, so any time gives the same point. Rotating (1, 0) by 90 gives (0,
    // 1), and adding (10, 0) gives (10, 1).
    object.StoreOldState();
    ExpectNear(object.GetPointAtTime(Vector2D(1, 0), 0.5f), 10, 1);
    ExpectNear(object.PoseMatrix(object.position, object.orientation).TransformPoint(Vector2D(1, 0)), 10, 1);

    // Half-way through a quarter turn about the centre (1, 0): the centre stays.
    DynamicObject turning;
    turning.SetCenter(Vector2D(1, 0));
    // SetCenter moved the stored position to (-1, 0); copying it to the old position leaves only
    // the turn.
    turning.oldPosition = turning.position;
    turning.displacement = Vector2D(0, 0);
    turning.rotationDelta = 90;
    ExpectNear(turning.GetPointAtTime(Vector2D(1, 0), 0.5f), 0, 0);  // position (-1, 0) + centre
    // At t = 1 the full quarter turn applies. Offset (1, 0) from the centre becomes (0, 1), plus
    // centre (1, 0) and position (-1, 0) gives (0, 1).
    ExpectNear(turning.GetPointAtTime(Vector2D(2, 0), 1.0f), 0, 1);

    DynamicObject moving;
    moving.displacement = Vector2D(4, 0);
    moving.rotationDelta = 90;
    // Forward rotates first, then adds the displacement: (1, 0) turns to (0, 1), and adding (4, 0)
    // gives (4, 1). Backward undoes both, giving (-4, -1).
    ExpectNear(moving.MovePointForward(Vector2D(1, 0), 1.0f), 4, 1);
    ExpectNear(moving.MovePointBackward(Vector2D(1, 0), 1.0f), -4, -1);
}

TEST_F(DynamicObjects, GeometryUsesTheFlippedPiecesAtBothPoses) {
    ActorPointer actor(new CollisionActor());
    auto* animation = new CollisionAnimation();
    actor->AddCollisionAnimation(animation);
    auto* frame = new CollisionFrame();
    animation->AddCollisionFrame(frame);
    frame->SetBoundingRectangle(KivRect(4, 1, 3, 2), true);
    frame->AddLineSegment(Vector2D(1, 2), Vector2D(3, 4), 1, true);
    frame->AddCircle(Vector2D(2, 0), 1, 2, true);
    frame->AddHotSpot(Vector2D(0, 5), true);

    DynamicObject object;
    object.AttachCollisionActor(actor.get(), 0, 0);
    object.SetPosition(Vector2D(100, 0));
    object.ResetOldState();
    object.SetPosition(Vector2D(110, 0));
    object.SetOrientation(90);
    // Both flips are on, so every piece is mirrored in x and y before it is placed.
    object.SetCurrentCollisionFrame(0, 0, true, true);
    object.UpdateGeometry();
    ASSERT_EQ(object.GetCurrentFrame(), frame);
    // HV piece from (-3, -4) to (-1, -2), then placed.
    EXPECT_EQ(object.frameLineSegments[0]->A, Vector2D(-3, -4));
    EXPECT_EQ(object.oldWorldLineSegments[0].A, Vector2D(97, -4));
    // The old pose at (100, 0) with no turn only shifts (-3, -4). The current pose turns it 90
    // degrees to (4, -3), then adds (110, 0).
    ExpectNear(object.currentWorldLineSegments[0].A, 114, -3);
    ExpectNear(object.currentWorldCircles[0].center, 110, -2);
    EXPECT_EQ(object.currentWorldCircles[0].radius, 1.0f);
    // The flipped hot spot (0, -5) turns to (5, 0), and adding (110, 0) gives (115, 0).
    ExpectNear(object.GetCurrentHotSpot(uint8_t{0}), 115, 0);
    EXPECT_EQ(object.GetCurrentHotSpot(uint8_t{1}), Vector2D(0, 0));  // past the end
    EXPECT_EQ(object.boundingRectangle, KivRect(-2, -3, -1, -4));
    // Only the two fields that grow by 100 follow the x shift of the old position.
    EXPECT_EQ(object.oldBoundingRectangle, KivRect(-2, 97, 99, -4));
    ExpectNear(Vector2D(object.currentBoundingRectangle.left, object.currentBoundingRectangle.top), 112, -1);
    // The swept rectangle spans both poses: its left edge comes from the old pose, its top from
    // the current one.
    EXPECT_EQ(object.sweptBoundingRectangle.left, 97.0f);
    EXPECT_NEAR(object.sweptBoundingRectangle.top, -1.0f, 1e-4f);

    // Indices the actor does not have: no current frame, results kept.
    object.GetCollisionBuffer().NextRectangleContact();
    // Animation 0 has only frame 0, so index 1 names no frame.
    object.SetCurrentCollisionFrame(0, 1, false, false);
    object.UpdateGeometry();
    EXPECT_EQ(object.GetCurrentFrame(), nullptr);
    EXPECT_EQ(object.GetCollisionBuffer().rectangleContacts.used, 1);
}

TEST_F(DynamicObjects, WorldListsFollowTheLargestFrame) {
    ActorPointer actor = MakeActor({{{2, 0, 1}, {5, 0, 0}}, {{1, 0, 3}}});
    DynamicObject object;
    object.AttachCollisionActor(actor.get(), 0, 1);
    // Each triple lists segments, circles and hot spots. The world lists take the largest count
    // over all frames of all animations. The 3 hot spots come from animation 1, although frame (0,
    // 1) is the one attached.
    EXPECT_EQ(object.oldWorldLineSegments.size(), 5u);
    EXPECT_EQ(object.currentWorldLineSegments.size(), 5u);
    EXPECT_EQ(object.scratchWorldLineSegments.size(), 5u);
    EXPECT_TRUE(object.currentWorldCircles.empty());
    EXPECT_EQ(object.currentWorldHotSpots.size(), 3u);
    EXPECT_EQ(object.GetCurrentFrame(), actor->GetFrame(0, 1));

    ActorPointer smaller = MakeActor({{{3, 1, 0}}});
    // A new actor sizes the lists again, shrinking them to its own frame's counts.
    object.SetCollisionActor(smaller.get(), 0, 0);
    EXPECT_EQ(object.currentWorldLineSegments.size(), 3u);
    EXPECT_EQ(object.currentWorldCircles.size(), 1u);
    EXPECT_TRUE(object.currentWorldHotSpots.empty());

    // A frame that gains shapes after the attach still gets world shapes.
    smaller->GetFrame(0, 0)->AddLineSegment(Vector2D(0, 0), Vector2D(1, 0), 9, true);
    object.UpdateGeometry();
    // UpdateGeometry grows the lists when the current frame has more shapes than they hold.
    EXPECT_EQ(object.currentWorldLineSegments.size(), 4u);
    EXPECT_EQ(object.currentWorldLineSegments[3].B, Vector2D(1, 0));
}

TEST_F(DynamicObjects, CloneHasItsOwnShapesAndAFreshBuffer) {
    ActorPointer actor = MakeActor({{{2, 1, 0}}, {{1, 0, 0}}});
    DynamicObject source;
    source.AttachCollisionActor(actor.get(), 0, 0);
    source.SetCurrentCollisionFrame(1, 0, true, false);
    source.SetCollisionType(COLLISION_TYPE_GEOMETRY);
    source.SetCanCollid(3u, true);
    source.SetZCollision(8);
    source.slotIndex = 4;
    source.AddCandidate(2);
    source.GetCollisionBuffer().NextRectangleContact();
    std::unique_ptr<DynamicObject> copy(source.Clone());
    EXPECT_EQ(copy->kind, KIND_DYNAMIC_OBJECT);
    // The copy does not take the source's slot 4; it starts at 0 until an engine places it.
    EXPECT_EQ(copy->slotIndex, 0);
    // The source's rectangle contact is not copied.
    EXPECT_FALSE(copy->GetCollisionBuffer().HasResults());
    EXPECT_EQ(copy->animationIndex, 1);
    EXPECT_TRUE(copy->hFlip);
    EXPECT_FALSE(copy->vFlip);
    EXPECT_EQ(copy->collisionType, COLLISION_TYPE_GEOMETRY);
    EXPECT_TRUE(copy->GetCanCollid(3));
    EXPECT_EQ(copy->zCollision, 8);
    // The candidate list is copied with the rest of the settings.
    EXPECT_EQ(copy->GetCandidateCount(), 1);
    EXPECT_EQ(copy->currentWorldLineSegments.size(), 2u);
    // The world shapes live in separate storage, so changing one object's shapes leaves the
    // other's alone.
    EXPECT_NE(copy->currentWorldLineSegments.data(), source.currentWorldLineSegments.data());
}

TEST_F(DynamicObjects, CandidatesAreDistinctAndGrowByFive) {
    DynamicObject object;
    object.AddCandidate(3);
    object.AddCandidate(3);
    // Adding a slot already listed leaves the count unchanged.
    EXPECT_EQ(object.GetCandidateCount(), 1);
    for (int32_t slot = 4; slot <= 7; ++slot) object.AddCandidate(slot);
    EXPECT_EQ(object.GetCandidateCount(), 5);
    // Five distinct slots leave room for ten.
    EXPECT_EQ(object.GetCandidateCapacity(), 10);
}

TEST_F(DynamicObjects, BlockSizeAndRoundTrip) {
    ActorPointer actor = MakeActor({{{2, 1, 1}}});
    DynamicObject object;
    object.AttachCollisionActor(actor.get(), 0, 0);
    object.SetZCollision(9);
    object.SetCanCollid(200u, true);
    object.SetPosition(Vector2D(3, 4));
    object.UpdateGeometry();
    object.AddCandidate(6);
    object.AddCandidate(8);
    object.spareValue = 1.25f;
    // The buffer's block is measured on its own, since the object's block contains it.
    const auto bufferBytes = Bytes([&](Core::File& f) { object.GetCollisionBuffer().Save(f); });
    const auto bytes = Bytes([&](Core::File& f) { object.Save(f); });
    // 410 fixed bytes, four for each of the two candidates, and the buffer's block.
    EXPECT_EQ(bytes.size(), 410u + 2 * 4 + bufferBytes.size());

    SetMaximumInterpolationValue(33);
    const auto again = Bytes([&](Core::File& f) { object.Save(f); });
    // Resets the shared maximum, so the load below has to restore it from the block.
    SetMaximumInterpolationValue(20);
    DynamicObject loaded;
    auto file = Reader(again);
    loaded.Load(file);
    ASSERT_FALSE(file.HasFailed());
    EXPECT_EQ(GetMaximumInterpolationValue(), 33);  // set from the block
    EXPECT_EQ(Bytes([&](Core::File& f) { loaded.Save(f); }), again);
    EXPECT_EQ(loaded.frameLineSegments.size(), 2u);
    // The actor pointer is not part of the block, so a loaded object has none.
    EXPECT_EQ(loaded.GetCollisionActor(), nullptr);
    // A loaded object takes no part in a pass until an actor is attached.
    loaded.UpdateGeometry();
    EXPECT_EQ(loaded.GetCurrentFrame(), nullptr);
}

TEST_F(DynamicObjects, DamagedBlocksFail) {
    DynamicObject object;
    const auto bytes = Bytes([&](Core::File& f) { object.Save(f); });
    // Copies the clean block and overwrites four bytes at the offset with the value in host byte
    // order.
    auto patched = [&](size_t offset, int32_t value) {
        auto copy = bytes;
        std::memcpy(copy.data() + offset, &value, 4);
        return copy;
    };
    const std::vector<std::vector<uint8_t>> damaged = {
        patched(0, 2),            // the kind of a static circle
        patched(12, 1001),        // maximum interpolation beyond the cap
        patched(12, 1),           // one its setter ignores
        patched(90, 0x7FFFFFFF),  // frame-shape entries beyond the cap
        patched(121, 0),          // zero interpolation steps
        patched(400, 0x1000000),  // candidates beyond the stream
        std::vector<uint8_t>(bytes.begin(), bytes.end() - 1),
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        DynamicObject target;
        auto in = Reader(damaged[i]);
        target.Load(in);
        EXPECT_TRUE(in.HasFailed()) << i;
        // A failed load leaves the shared maximum at its default of 20, including the cases where
        // the value read was 1001 or 1.
        EXPECT_EQ(GetMaximumInterpolationValue(), 20) << i;
    }
}
