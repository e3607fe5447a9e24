// Collision frames, animations and actors: flipped pieces and stream forms.

#include <cstring>

#include "CollisionTestSupport.h"

using namespace CollisionTest;

TEST(CollisionFrames, FlippedPiecesAreMirroredWithSegmentEndsExchanged) {
    CollisionFrame frame;
    frame.SetBoundingRectangle(KivRect(32, -32, 40, -16), true);
    // The rectangle is (top, left, right, bottom). For (32, -32, 40, -16), a horizontal flip
    // negates and swaps left and right to give -40 and 32. A vertical flip does the same to top
    // and bottom, giving 16 and -32. Both flips apply both swaps.
    EXPECT_EQ(frame.rectangleHVFlip, KivRect(16, -40, 32, -32));
    EXPECT_EQ(frame.rectangleHFlip, KivRect(32, -40, 32, -16));
    EXPECT_EQ(frame.rectangleVFlip, KivRect(16, -32, 40, -32));

    frame.AddLineSegment(Vector2D(0, 0), Vector2D(10, 5), 7, true);
    const DynamicCollisionLineSegment& s = *frame.segmentList[0];
    struct Case {
        FlipForm form;
        Vector2D a, b;
    } segments[] = {
        {FLIP_NONE, {0, 0}, {10, 5}}, {FLIP_HV, {-10, -5}, {0, 0}}, {FLIP_H, {-10, 5}, {0, 0}}, {FLIP_V, {10, -5}, {0, 0}}};
    for (const Case& c : segments) {
        EXPECT_EQ(s.GetForm(c.form)->A, c.a) << c.form;
        EXPECT_EQ(s.GetForm(c.form)->B, c.b) << c.form;
    }
    EXPECT_EQ(s.userId, 7u);

    frame.AddCircle(Vector2D(5, -2), 3, 9, true);
    frame.AddHotSpot(Vector2D(5, -2), true);
    // Indexed by the FlipForm value, so the order must follow the enum from FLIP_NONE to FLIP_V.
    // Circle centres and hot spots mirror like points, and the radius stays 3.
    const Vector2D centres[] = {{5, -2}, {-5, 2}, {-5, -2}, {5, 2}};
    for (int form = FLIP_NONE; form <= FLIP_V; ++form) {
        EXPECT_EQ(frame.circleList[0]->GetForm(static_cast<FlipForm>(form))->center, centres[form]);
        EXPECT_EQ(frame.circleList[0]->GetForm(static_cast<FlipForm>(form))->radius, 3.0f);
        EXPECT_EQ(*frame.hotSpotList[0]->GetForm(static_cast<FlipForm>(form)), centres[form]);
    }

    // Without flips every form is the piece passed in.
    CollisionFrame plain;
    // Passing false makes every flip form return the rectangle or piece exactly as given.
    plain.SetBoundingRectangle(KivRect(32, -32, 40, -16), false);
    plain.AddLineSegment(Vector2D(0, 0), Vector2D(10, 5), 1, false);
    for (int form = FLIP_NONE; form <= FLIP_V; ++form) {
        EXPECT_EQ(plain.GetRectangle(static_cast<FlipForm>(form)), KivRect(32, -32, 40, -16));
        EXPECT_EQ(plain.segmentList[0]->GetForm(static_cast<FlipForm>(form))->B, Vector2D(10, 5));
    }
}

TEST(CollisionFrames, ShapeBlocksHaveTheirSizes) {
    CollisionFrame frame;
    frame.AddLineSegment(Vector2D(0, 0), Vector2D(1, 1), 1, true);
    frame.AddCircle(Vector2D(0, 0), 1, 1, true);
    frame.AddHotSpot(Vector2D(0, 0), true);
    // Pins the stream size of one segment, one circle and one hot spot.
    EXPECT_EQ(Bytes([&](Core::File& f) { frame.segmentList[0]->Save(f); }).size(), 68u);
    EXPECT_EQ(Bytes([&](Core::File& f) { frame.circleList[0]->Save(f); }).size(), 52u);
    EXPECT_EQ(Bytes([&](Core::File& f) { frame.hotSpotList[0]->Save(f); }).size(), 32u);
}

TEST(CollisionActors, StreamFormRoundTripsAndDamageLeavesTheActor) {
    // Two animations: the first has three frames (1 segment, 2 circles, 1 hot spot; empty; 3
    // segments, 2 hot spots), and the second has one frame with one circle.
    ActorPointer actor = MakeActor({{{1, 2, 1}, {0, 0, 0}, {3, 0, 2}}, {{0, 1, 0}}});
    const auto bytes = Bytes([&](Core::File& f) { actor->Save(f); });
    // 2, then 3 and three frames, then 1 and one frame.
    int32_t head[2];
    // The first two int32 values, read in native order, are the animation count and the first
    // animation's frame count.
    std::memcpy(head, bytes.data(), 8);
    EXPECT_EQ(head[0], 2);
    EXPECT_EQ(head[1], 3);

    ActorPointer loaded(new CollisionActor());
    auto file = Reader(bytes);
    loaded->Load(file);
    ASSERT_FALSE(file.HasFailed());
    ASSERT_EQ(loaded->animations.size(), 2u);
    EXPECT_EQ(loaded->GetFrame(0, 2)->segmentList.size(), 3u);
    EXPECT_EQ(loaded->GetFrame(1, 0)->circleList.size(), 1u);
    // Animation 1 has only frame 0, so asking for frame 1 yields null.
    EXPECT_EQ(loaded->GetFrame(1, 1), nullptr);
    // Saving the loaded actor must reproduce the original bytes exactly.
    EXPECT_EQ(Bytes([&](Core::File& f) { loaded->Save(f); }), bytes);

    // Every truncation fails and leaves a loaded actor without new animations.
    for (size_t size = 0; size < bytes.size(); ++size) {
        ActorPointer target(new CollisionActor());
        auto in = Reader(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size)));
        target->Load(in);
        EXPECT_TRUE(in.HasFailed()) << size;
        EXPECT_TRUE(target->animations.empty()) << size;
    }
    // A count the stream cannot hold is refused before anything is made.
    auto huge = bytes;
    // Overwrites the animation count with the largest int32.
    const int32_t count = 0x7FFFFFFF;
    std::memcpy(huge.data(), &count, 4);
    ActorPointer target(new CollisionActor());
    auto in = Reader(huge);
    target->Load(in);
    EXPECT_TRUE(in.HasFailed());
}
