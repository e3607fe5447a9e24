// Result records and the collision buffer: stream forms, pools and the reset.

#include <cstring>

#include "CollisionTestSupport.h"
#include "collision/Collision_CollisionRecords.h"

using namespace CollisionTest;

// Pins the stream size of each record type saved from its default state.
TEST(CollisionRecords, StreamSizes) {
    BRECT_C rectangle;
    CIR_C circle;
    LNS_C segment;
    TMAP_DATA entry;
    TMAP_DATA_BASE base;
    EXPECT_EQ(Bytes([&](Core::File& f) { rectangle.Save(f); }).size(), 32u);
    EXPECT_EQ(Bytes([&](Core::File& f) { circle.Save(f); }).size(), 124u);
    EXPECT_EQ(Bytes([&](Core::File& f) { segment.Save(f); }).size(), 124u);
    EXPECT_EQ(Bytes([&](Core::File& f) { entry.Save(f); }).size(), 37u);
    EXPECT_EQ(Bytes([&](Core::File& f) { base.Save(f); }).size(), 17u);
}

TEST(CollisionRecords, PointContactRoundTripsEveryFieldButTheOwner) {
    CIR_C record;
    Core::Object someone;
    // owner points at a live object so the test can see the load clear it.
    record.owner = &someone;
    record.id = -5;
    record.contactPosition = Vector2D(1, 2);
    record.contactOrientation = 3;
    record.penetrationDistance = 4;
    for (int k = 0; k < 4; ++k) {
        record.contactPoint[k] = Vector2D(10.0f + k, 20.0f + k);
        record.normal[k] = Vector2D(30.0f + k, 40.0f + k);
        record.myCircleUserId[k] = 50 + k;
        record.myLineSegmentUserId[k] = 60 + k;
    }
    record.numberOfIntersectedPoints = 3;
    // A value with the top bit set checks that the unsigned id passes through the stream whole.
    record.userId = 0xFFFFFFF0u;
    const auto bytes = Bytes([&](Core::File& f) { record.Save(f); });
    CIR_C back;
    back.owner = &someone;
    auto file = Reader(bytes);
    back.Load(file);
    ASSERT_FALSE(file.HasFailed());
    // The owner is not in the stream, so Load sets it to null instead of keeping the old pointer.
    EXPECT_EQ(back.owner, nullptr);
    EXPECT_EQ(Bytes([&](Core::File& f) { back.Save(f); }), bytes);
    // Checks that both per-point id arrays come back in order, reading their last and first
    // entries.
    EXPECT_EQ(back.myCircleUserId[3], 53);
    EXPECT_EQ(back.myLineSegmentUserId[0], 60);

    // A point count beyond the four points fails the stream.
    auto damaged = bytes;
    const int32_t five = 5;
    // Offset 116 holds numberOfIntersectedPoints in the 124-byte form; 5 exceeds the four points
    // the arrays hold.
    std::memcpy(damaged.data() + 116, &five, 4);
    auto in = Reader(damaged);
    CIR_C bad;
    bad.Load(in);
    EXPECT_TRUE(in.HasFailed());
}

TEST(CollisionRecords, BufferPoolsGrowByFiveAndResetKeepsThem) {
    CollisionBuffer buffer;
    // Five records fill the starting pool of five, so the fifth Next grows it by the step of five
    // to capacity 10, and the vector is resized to match.
    for (int i = 0; i < 5; ++i) {
        buffer.rectangleContacts.Current().id = i;
        buffer.NextRectangleContact();
    }
    EXPECT_EQ(buffer.rectangleContacts.used, 5);
    EXPECT_EQ(buffer.rectangleContacts.capacity, 10);
    EXPECT_EQ(buffer.rectangleContacts.records.size(), 10u);
    EXPECT_TRUE(buffer.HasResults());

    // The reset clears what the tests test and keeps every record.
    buffer.circleContacts.Current().numberOfIntersectedPoints = 2;
    buffer.circleContacts.Current().myLineSegmentUserId[3] = 7;
    buffer.NextCircleContact();
    // geometry stays a reference into the pool; it remains valid because the pool does not grow
    // here and Reset keeps its records.
    DGEO_C& geometry = buffer.geometryContacts.Current();
    geometry.CurrentSegmentContact().myCircleUserId[0] = 1;
    geometry.CurrentSegmentContact().myCircleUserId[2] = 2;
    geometry.NextSegmentContact();
    buffer.NextGeometryContact();
    buffer.tileMapContacts.Current().AddStaticEntry(3, 1, 2, 3, 4);
    buffer.NextTileMapContact();

    // Reset sets the used counts back to zero and restores the fields checked below, keeping every
    // pool's size.
    buffer.Reset();
    EXPECT_FALSE(buffer.HasResults());
    EXPECT_EQ(buffer.rectangleContacts.capacity, 10);
    EXPECT_EQ(buffer.rectangleContacts.records.size(), 10u);
    // Entries that are not cleared keep their old values until a later Next overwrites them.
    EXPECT_EQ(buffer.rectangleContacts[4].id, 4);  // old values stay until overwritten
    EXPECT_EQ(buffer.circleContacts[0].numberOfIntersectedPoints, 0);
    EXPECT_EQ(buffer.circleContacts[0].myLineSegmentUserId[3], FREE_USER_ID);
    EXPECT_EQ(geometry.currentLineSegmentsNumber, 0);
    EXPECT_EQ(geometry.lineSegments[0].myCircleUserId[0], FREE_USER_ID);
    // In the nested segment pool only the first entry's first user id is restored; its third user
    // id keeps 2.
    EXPECT_EQ(geometry.lineSegments[0].myCircleUserId[2], 2);  // nested: entry 0 only
    EXPECT_EQ(buffer.tileMapContacts[0].currentStaticIdsNumber, 0u);
}

TEST(CollisionRecords, NestedPoolsAndTheirLoad) {
    DGEO_C stored;
    for (int i = 0; i < 7; ++i) {
        stored.CurrentSegmentContact().userId = static_cast<uint32_t>(i);
        stored.NextSegmentContact();
    }
    // Seven Next calls pass the starting five, so the pool grows once by five and
    // buffer_LineSegments reads 10.
    ASSERT_EQ(stored.buffer_LineSegments, 10);
    const auto bytes = Bytes([&](Core::File& f) { stored.Save(f); });

    // Loading into a default record appends the stored capacity.
    DGEO_C loaded;
    // A default record already holds five line segments; loading appends the stored ten to give
    // 15, while the count fields come from the stream.
    auto file = Reader(bytes);
    loaded.Load(file);
    ASSERT_FALSE(file.HasFailed());
    EXPECT_EQ(loaded.lineSegments.size(), 15u);
    EXPECT_EQ(loaded.buffer_LineSegments, 10);
    EXPECT_EQ(loaded.currentLineSegmentsNumber, 7);
    EXPECT_EQ(loaded.lineSegments[6].userId, 6u);

    TMAP_C map;
    // The new-entry pool starts at 20, so the 21st entry grows it by five to 25.
    for (int i = 0; i < 21; ++i) map.AddNewEntry(TMAP_DATA());
    EXPECT_EQ(map.currentNewIdsNumber, 21u);
    EXPECT_EQ(map.buffer_NewIds, 25u);
    EXPECT_EQ(map.newEntries.size(), 25u);
}

TEST(CollisionRecords, BufferLoadRefusesDamageAndKeepsItsState) {
    CollisionBuffer buffer;
    // Puts used entries in more than one pool, so the saved form covers nested records as well as
    // the top-level lists.
    for (int i = 0; i < 3; ++i) buffer.NextSegmentContact();
    buffer.NextGeometryContact();
    buffer.NextTileMapContact();
    const auto bytes = Bytes([&](Core::File& f) { buffer.Save(f); });
    CollisionBuffer copy;
    auto good = Reader(bytes);
    copy.Load(good);
    ASSERT_FALSE(good.HasFailed());
    // Loading and then saving again must reproduce the bytes exactly.
    EXPECT_EQ(Bytes([&](Core::File& f) { copy.Save(f); }), bytes);

    // Overwrites one 4-byte integer; the default buffer saves a rectangle capacity of 5, which is
    // why a used count of 5 is refused, and the growth step sits 8 bytes before the end.
    auto patched = [&](size_t offset, int32_t value) {
        auto damaged = bytes;
        std::memcpy(damaged.data() + offset, &value, 4);
        return damaged;
    };
    // Offsets: the rectangle list's capacity and used count lead the form.
    const std::vector<std::vector<uint8_t>> damaged = {
        patched(0, 2000000),  // capacity beyond the cap
        patched(4, 5),        // used equal to the capacity
        patched(4, -1),
        patched(bytes.size() - 8, 0),  // growth step 0 would stop pools growing
        std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20),
    };
    for (const auto& d : damaged) {
        CollisionBuffer target;
        // One used rectangle and the default growth step of 5 mark the state that a refused load
        // must leave untouched.
        target.NextRectangleContact();
        auto in = Reader(d);
        target.Load(in);
        EXPECT_TRUE(in.HasFailed());
        EXPECT_EQ(target.rectangleContacts.used, 1);
        EXPECT_EQ(target.deltaBuffer, 5);
    }
}
