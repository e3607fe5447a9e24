// The game's collision actors: how many are built and in which order, what
// they hold in total, sample rows with unusual values, and repeated
// build-and-delete rounds (the sanitizer tree reports any leak).

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "collision/Collision_CollisionActor.h"
#include "game/content/MyGame_CollisionActorTable.h"

using Collision2D::CollisionActor;
using Collision2D::CollisionFrame;
using Collision2D::KivRect;
using Math::Vector2D;

namespace {

// Running counts over a whole set of actors; each count adds up every actor, animation or frame
// that Count reaches, so a piece reached twice would be counted twice.
struct Totals {
    int animations = 0;
    int frames = 0;
    int segments = 0;
    int markedSegments = 0;
    int circles = 0;
    std::set<const void*> pieces;  // every actor, animation and frame once
};

// Walks actor, then animation, then frame, summing shape counts per frame; it also checks on every
// frame that each circle has userId 0 and that the hot-spot list is empty, so those rules are
// enforced across the whole set.
Totals Count(const std::vector<CollisionActor*>& actors) {
    Totals totals;
    for (const CollisionActor* actor : actors) {
        totals.pieces.insert(actor);
        for (const auto* animation : actor->animations) {
            totals.pieces.insert(animation);
            ++totals.animations;
            for (const CollisionFrame* frame : animation->frames) {
                totals.pieces.insert(frame);
                ++totals.frames;
                totals.segments += static_cast<int>(frame->segmentList.size());
                totals.circles += static_cast<int>(frame->circleList.size());
                // The comparison is a bool that adds 1 or 0, so markedSegments counts only
                // segments whose userId is exactly 1.
                for (const auto* segment : frame->segmentList) totals.markedSegments += segment->userId == 1u;
                for (const auto* circle : frame->circleList) EXPECT_EQ(circle->userId, 0u);
                EXPECT_TRUE(frame->hotSpotList.empty());
            }
        }
    }
    return totals;
}

// Each test gets its own freshly built set in SetUp, and TearDown hands that set back to
// DeleteCollisionActors.
class GameCollisionActors : public ::testing::Test {
protected:
    void SetUp() override { Build(actors); }
    void TearDown() override { DeleteCollisionActors(actors); }

    // The callback's index must equal the number of actors already stored: 0 for the first, 1 for
    // the second and so on, so a gap, a repeat or an out-of-order delivery fails.
    static void Build(std::vector<CollisionActor*>& into) {
        CreateCollisionActors([&into](int32_t index, CollisionActor* actor) {
            EXPECT_EQ(index, static_cast<int32_t>(into.size())) << "actors arrive in actor order";
            into.push_back(actor);
        });
    }

    // Actor n is collision actor index n - 1.
    const CollisionFrame& Frame(int number, int animation, int frame) const {
        // number is 1-based, so number 0 or anything above the set's size makes at() throw, and
        // GetFrame can return null for a missing animation or frame.
        const CollisionFrame* found = actors.at(static_cast<size_t>(number - 1))->GetFrame(animation, frame);
        EXPECT_NE(found, nullptr) << "actor " << number << " animation " << animation << " frame " << frame;
        // On a failed lookup the empty static frame keeps the returned reference valid; the
        // failure has already been recorded, so the caller's checks fail against empty values
        // instead of dereferencing null.
        static const CollisionFrame none;
        return found ? *found : none;
    }

    std::vector<CollisionActor*> actors;
};

// These totals describe the whole built set; a change to any actor's data shows up here first.
TEST_F(GameCollisionActors, EightyNineActorsWithTheGamesTotalsEachPieceItsOwn) {
    ASSERT_EQ(actors.size(), 89u);
    const Totals totals = Count(actors);
    EXPECT_EQ(totals.animations, 98);
    EXPECT_EQ(totals.frames, 162);
    EXPECT_EQ(totals.segments, 96);
    EXPECT_EQ(totals.markedSegments, 15);
    EXPECT_EQ(totals.circles, 52);
    // Actors with equal data are still separate objects, down to the frames.
    EXPECT_EQ(totals.pieces.size(), 89u + 98u + 162u);
}

// Each case gives a 1-based actor number and the frame count of each of its animations in order;
// {63, {4, 5, 4}} means three animations with 4, 5 and 4 frames.
TEST_F(GameCollisionActors, AnimationsAndFramesFollowTheSprites) {
    struct Case {
        int number;
        std::vector<size_t> frames;  // per animation
    } cases[] = {
        {1, {1}},    {3, {2}},          {11, {2}},         {18, {1, 6}},       {20, {4, 5}}, {23, {1}},
        {62, {1}},   {63, {4, 5, 4}},   {64, {1, 2, 4}},   {70, {1, 2, 4, 3}}, {89, {1}},
    };
    for (const Case& c : cases) {
        const CollisionActor& actor = *actors.at(static_cast<size_t>(c.number - 1));
        // Checking the animation count first ends the test on a mismatch, before animations[i]
        // could run past the end.
        ASSERT_EQ(actor.animations.size(), c.frames.size()) << "actor " << c.number;
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(actor.animations[i]->frames.size(), c.frames[i]) << "actor " << c.number << " animation " << i;
    }
}

TEST_F(GameCollisionActors, SampleFramesHaveTheirRectangleAndShapeCounts) {
    struct Case {
        int number, animation, frame;
        KivRect rectangle;
        size_t segments, circles;
    } cases[] = {
        {1, 0, 0, {360, -207, 208, -360}, 0, 0},
        {4, 0, 0, {9, -19, 20, -10}, 0, 0},
        {7, 0, 1, {360, -14, 14, -360}, 0, 0},
        {11, 0, 0, {32, -32, 32, -32}, 4, 0},
        {11, 0, 1, {32, -32, 32, -32}, 0, 0},  // the checkpoint's second frame has no shapes
        {13, 0, 1, {64, -32, 32, -64}, 4, 0},
        {14, 0, 1, {32, -64, 64, -32}, 4, 0},
        {18, 0, 0, {32, -32, 32, -32}, 8, 0},
        {18, 1, 5, {32, -32, 32, -32}, 0, 0},  // shattered window: rectangle only
        {33, 0, 1, {8, -8, 8, -8}, 0, 0},
        {44, 0, 1, {16, -64, 64, -16}, 4, 0},
        {46, 0, 0, {200, -400, 400, -200}, 0, 0},
        {63, 2, 3, {32, -32, 32, -32}, 0, 1},
        {64, 2, 3, {32, -32, 32, -32}, 0, 1},
        {65, 0, 0, {8, -16, 16, -8}, 4, 0},
        {66, 0, 0, {32, -32, 32, -32}, 3, 0},
        {69, 0, 0, {30, -30, 30, -30}, 6, 0},
        {71, 0, 0, {8, -64, 64, -8}, 3, 0},
        {74, 0, 0, {32, -128, 128, -32}, 0, 0},
        {81, 0, 0, {64, -128, 128, -64}, 0, 0},
        {87, 0, 0, {64, -64, 64, -64}, 0, 0},
        {89, 0, 0, {128, -128, 128, -128}, 0, 0},
    };
    // Frame already reports a missing frame with its actor, animation and frame, so the trace only
    // labels the checks that follow.
    for (const Case& c : cases) {
        const CollisionFrame& frame = Frame(c.number, c.animation, c.frame);
        SCOPED_TRACE(testing::Message() << "actor " << c.number << " animation " << c.animation << " frame " << c.frame);
        EXPECT_EQ(frame.rectangleNoFlip, c.rectangle);
        EXPECT_EQ(frame.segmentList.size(), c.segments);
        EXPECT_EQ(frame.circleList.size(), c.circles);
    }
}

// Segment endpoints are compared as A and B separately, so a segment stored with its points
// reversed fails even though it covers the same line.
TEST_F(GameCollisionActors, SampleShapesKeepTheirPointOrderAndUserId) {
    struct SegmentCase {
        int number, animation, frame;
        size_t index;
        Vector2D a, b;
        uint32_t userId;
    } segments[] = {
        {9, 0, 0, 0, {2, -12}, {2, 12}, 0},
        {12, 0, 0, 0, {-24, 13}, {24, 13}, 1},
        {12, 0, 0, 1, {-24, -12}, {-24, 13}, 0},
        {13, 0, 1, 1, {-19, -64}, {-19, 62}, 0},
        {18, 0, 0, 4, {-11, 32}, {8, 32}, 0},
        {28, 0, 0, 1, {30, 30}, {30, -30}, 1},
        {28, 0, 0, 3, {30, -30}, {-30, -30}, 0},
        {34, 0, 0, 3, {-31, -31}, {31, -31}, 0},
        {38, 0, 0, 1, {-58, -7}, {-58, 9}, 0},
        {38, 0, 1, 1, {-58, -6}, {-58, 9}, 0},
        {44, 0, 1, 0, {-58, 11}, {-38, 11}, 0},
        {66, 0, 0, 2, {-16, 18}, {19, 16}, 0},
        {69, 0, 0, 0, {-25, 30}, {25, 30}, 0},
        {69, 0, 0, 4, {-30, 27}, {-25, 30}, 1},
        {71, 0, 0, 1, {59, 4}, {59, -3}, 0},
    };
    for (const SegmentCase& c : segments) {
        const CollisionFrame& frame = Frame(c.number, c.animation, c.frame);
        SCOPED_TRACE(testing::Message() << "actor " << c.number << " segment " << c.index);
        // A failed index check ends the whole test, since indexing past the list would be
        // undefined.
        ASSERT_LT(c.index, frame.segmentList.size());
        const auto& segment = *frame.segmentList[c.index];
        EXPECT_EQ(segment.GetForm(Collision2D::FLIP_NONE)->A, c.a);
        EXPECT_EQ(segment.GetForm(Collision2D::FLIP_NONE)->B, c.b);
        EXPECT_EQ(segment.userId, c.userId);
    }

    struct CircleCase {
        int number, animation, frame;
        size_t index;
        Vector2D centre;
        float radius;
    } circles[] = {
        {19, 0, 0, 0, {-1, 1}, 25},  {20, 1, 4, 0, {0, 0}, 30},   {23, 0, 0, 0, {0, 0}, 16},
        {68, 0, 0, 0, {16, 0}, 6},   {70, 0, 0, 0, {0, 14}, 16},  {70, 2, 3, 1, {0, -14}, 15},
        {70, 3, 0, 1, {0, -12}, 15}, {70, 3, 2, 1, {0, -12}, 15},
    };
    for (const CircleCase& c : circles) {
        const CollisionFrame& frame = Frame(c.number, c.animation, c.frame);
        SCOPED_TRACE(testing::Message() << "actor " << c.number << " circle " << c.index);
        ASSERT_LT(c.index, frame.circleList.size());
        EXPECT_EQ(frame.circleList[c.index]->GetForm(Collision2D::FLIP_NONE)->center, c.centre);
        EXPECT_EQ(frame.circleList[c.index]->GetForm(Collision2D::FLIP_NONE)->radius, c.radius);
    }
}

// The player is actor 70 (index 69); five frames in total have the far-reaching rectangle: one in
// WALKING, two in FLYING and two in THRUSTING.
TEST_F(GameCollisionActors, PlayerRectangleReachesFarInExactlyFiveFrames) {
    const KivRect tile(32, -32, 32, -32);
    const KivRect reach(32, -32, 352, -352);
    // STANDING 1, WALKING 2, FLYING 4, THRUSTING 3 frames.
    const KivRect expected[4][4] = {
        {tile}, {tile, reach}, {tile, tile, reach, reach}, {tile, reach, reach}};
    // The rows of expected that are shorter than 4 are padded with default rectangles, and these
    // are never compared because the loop stops at each animation's real frame count.
    const CollisionActor& player = *actors.at(69);
    ASSERT_EQ(player.animations.size(), 4u);
    for (size_t a = 0; a < 4; ++a) {
        for (size_t f = 0; f < player.animations[a]->frames.size(); ++f) {
            const CollisionFrame& frame = *player.animations[a]->frames[f];
            EXPECT_EQ(frame.rectangleNoFlip, expected[a][f]) << "animation " << a << " frame " << f;
            EXPECT_EQ(frame.circleList.size(), 2u);
        }
    }
    // The same frame is checked again through the Frame helper, which uses 1-based actor numbers.
    EXPECT_EQ(Frame(70, 1, 1).rectangleNoFlip, KivRect(32, -32, 352, -352));  // "WALKING" frame 1
}

TEST_F(GameCollisionActors, MirroredFormsAreDerivedForEveryPiece) {
    // Asymmetric values, so a copied form would show.
    const CollisionFrame& panel = Frame(1, 0, 0);
    EXPECT_EQ(panel.rectangleHVFlip, KivRect(360, -208, 207, -360));
    EXPECT_EQ(panel.rectangleHFlip, KivRect(360, -208, 207, -360));
    EXPECT_EQ(panel.rectangleVFlip, KivRect(360, -207, 208, -360));
    const CollisionFrame& player = Frame(70, 1, 1);
    EXPECT_EQ(player.rectangleHVFlip, KivRect(352, -352, 32, -32));

    // For segment 0 of actor 9 the unflipped form is A (2, -12), B (2, 12); the horizontal flip is
    // expected as A (-2, 12), B (-2, -12).
    const auto& spikes = *Frame(9, 0, 0).segmentList.at(0);
    EXPECT_EQ(spikes.GetForm(Collision2D::FLIP_H)->A, Vector2D(-2, 12));
    EXPECT_EQ(spikes.GetForm(Collision2D::FLIP_H)->B, Vector2D(-2, -12));
    // The centre's y is 0, so the vertical flip keeps (16, 0), while the HV flip moves it to (-16,
    // 0).
    const auto& blast = *Frame(68, 0, 0).circleList.at(0);
    EXPECT_EQ(blast.GetForm(Collision2D::FLIP_HV)->center, Vector2D(-16, 0));
    EXPECT_EQ(blast.GetForm(Collision2D::FLIP_V)->center, Vector2D(16, 0));
}

// Each round builds into a separate vector while the fixture's set is still alive, so different
// first pointers show that a new set is built rather than an existing one handed out again.
TEST_F(GameCollisionActors, RepeatedRoundsBuildFreshSetsAndFreeThemWhole) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<CollisionActor*> level;
        Build(level);
        ASSERT_EQ(level.size(), 89u);
        const Totals totals = Count(level);
        EXPECT_EQ(totals.frames, 162);
        EXPECT_EQ(totals.segments, 96);
        EXPECT_EQ(totals.circles, 52);
        EXPECT_NE(level[0], actors[0]);
        DeleteCollisionActors(level);
        // DeleteCollisionActors is expected to clear the vector as well as free what it points to.
        EXPECT_TRUE(level.empty());
    }
}

}  // namespace
