// Rectangles and collision ids.

#include <cstring>

#include "CollisionTestSupport.h"
#include "collision/Collision_Id.h"
#include "collision/Collision_KivRect.h"

using namespace CollisionTest;

namespace {

// Copies the float's bytes into an integer so the test compares exact bit patterns; comparing
// floats would let a sign-flipped zero pass as equal to 0.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Allows 1e-4 on each side, room for the rounding left by turning through sine and cosine.
void ExpectNear(const KivRect& r, float top, float left, float right, float bottom) {
    EXPECT_NEAR(r.top, top, 1e-4f);
    EXPECT_NEAR(r.left, left, 1e-4f);
    EXPECT_NEAR(r.right, right, 1e-4f);
    EXPECT_NEAR(r.bottom, bottom, 1e-4f);
}

}  // namespace

TEST(Rectangles, OverlapAndIntersection) {
    struct Case {
        KivRect a, b;
        bool overlap, intersect;
        KivRect common;
    } cases[] = {
        // Sharing only the line x = 10: overlapping, but 0 units wide.
        {{10, 0, 10, 0}, {10, 10, 20, 0}, true, false, {10, 10, 10, 0}},
        // Exactly one unit each way.
        {{1, 0, 1, 0}, {5, 0, 5, 0}, true, true, {1, 0, 1, 0}},
        // 0.999 wide is truncated to 0.
        {{1, 0, 0.999f, 0}, {5, 0, 5, 0}, true, false, {1, 0, 0.999f, 0}},
        // Apart on y: the common part is still written.
        {{1, 0, 5, 0}, {10, 0, 5, 2}, false, false, {1, 0, 5, 2}},
        // One inside the other.
        {{2, 2, 3, 1}, {10, 0, 10, 0}, true, true, {2, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        // Filled with 99 first so each case proves the common part is written even when
        // IntersectRectangles returns false.
        KivRect common(99, 99, 99, 99);
        EXPECT_EQ(RectanglesOverlap(c.a, c.b), c.overlap);
        EXPECT_EQ(IntersectRectangles(c.a, c.b, common), c.intersect);
        EXPECT_EQ(common, c.common);
    }
    KivRect united;
    // Worked: top max(1, 10) = 10, left min(0, -2) = -2, right max(5, 3) = 5, bottom min(0, 2) =
    // 0.
    UniteRectangles(KivRect(1, 0, 5, 0), KivRect(10, -2, 3, 2), united);
    EXPECT_EQ(united, KivRect(10, -2, 5, 0));
}

TEST(Rectangles, TransformTurnsAboutTheOriginThenMoves) {
    const KivRect source(10, -5, 5, -10);
    KivRect out;
    // Worked: the corners span x -5..5 and y -10..10; turned by 90 degrees they span x -10..10 and
    // y -5..5, hence top 5, left -10, right 10, bottom -5.
    TransformRectangle(source, out, 0, 0, 90);
    ExpectNear(out, 5, -10, 10, -5);
    // The offset is added after turning, 3 to x and 4 to y: left -10 + 3 = -7, top 5 + 4 = 9.
    TransformRectangle(source, out, 3, 4, 90);
    ExpectNear(out, 9, -7, 13, -1);
    // 0 and 360 copy bit for bit before the offset.
    for (float angle : {0.0f, 360.0f}) {
        TransformRectangle(KivRect(0.1f, -0.3f, 0.7f, -0.9f), out, 0, 0, angle);
        EXPECT_EQ(Bits(out.top), Bits(0.1f));
        EXPECT_EQ(Bits(out.left), Bits(-0.3f));
        EXPECT_EQ(Bits(out.right), Bits(0.7f));
        EXPECT_EQ(Bits(out.bottom), Bits(-0.9f));
    }
    // The box of turned corners all beyond x = 99999 keeps the seed as left.
    TransformRectangle(KivRect(1, 200000, 200010, 0), out, 5, 0, 0.001f);
    // The expected left is the seed 99999 plus the x offset of 5.
    EXPECT_EQ(out.left, 99999.0f + 5.0f);
    EXPECT_GT(out.right, 200000.0f);
}

TEST(Rectangles, StreamFormIsSixteenBytes) {
    const KivRect r(1.5f, -2, 3, -4.25f);
    const auto bytes = Bytes([&](Core::File& f) { r.Save(f); });
    // Four 4-byte floats make the 16 bytes.
    ASSERT_EQ(bytes.size(), 16u);
    KivRect back;
    auto file = Reader(bytes);
    back.Load(file);
    EXPECT_EQ(back, r);
}

// Worked: 9536 is 0x2540 in the low 16 bits, z 7 goes in the next byte and layer 2 in the top
// byte, giving 0x02072540.
TEST(CollisionIds, MakeSplitAndResolve) {
    const uint32_t id = MakeCollisionId(9536, 2, 7);
    EXPECT_EQ(id, 0x02072540u);
    uint32_t low = 0;
    uint8_t layer = 0, z = 0;
    SplitCollisionId(id, low, layer, z);
    EXPECT_EQ(low, 9536u);
    EXPECT_EQ(layer, 2);
    EXPECT_EQ(z, 7);

    // Each case pins the edge of a range: circles take 536..3534 as slot low - 535, segments start
    // at 3536 as low - 3535, the tile map is 8536, and dynamic objects take low - 9535 up to
    // 65535, slot 56000; the values between ranges name nothing.
    struct Case {
        uint32_t low;
        bool names;
        int32_t kind, slot;
    } cases[] = {
        {0, false, KIND_UNSET, 0},       {534, false, KIND_UNSET, 0},
        {535, false, KIND_UNSET, 0},     {536, true, KIND_STATIC_CIRCLE, 1},
        {3534, true, KIND_STATIC_CIRCLE, 2999}, {3535, false, KIND_UNSET, 0},
        {3536, true, KIND_STATIC_LINE_SEGMENT, 1}, {6535, false, KIND_UNSET, 0},
        {7000, false, KIND_UNSET, 0},    {8534, false, KIND_UNSET, 0},
        {8535, false, KIND_UNSET, 0},    {8536, true, KIND_TILE_MAP, 1},
        {9535, false, KIND_UNSET, 0},    {9536, true, KIND_DYNAMIC_OBJECT, 1},
        {65535, true, KIND_DYNAMIC_OBJECT, 56000},
    };
    for (const Case& c : cases) {
        CollisionIdTarget target;
        // Every id is built with layer 3 and z 9, so the layer must come back as 3 whether or not
        // the low part names anything.
        EXPECT_EQ(ResolveCollisionId(MakeCollisionId(c.low, 3, 9), target), c.names) << c.low;
        EXPECT_EQ(target.kind, c.kind) << c.low;
        EXPECT_EQ(target.slot, c.slot) << c.low;
        EXPECT_EQ(target.layer, 3);
    }
}
