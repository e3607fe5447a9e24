/*
 * Table-driven checks for the 2D shape routines: segments against segments, circles, rays and
 * lines; circles against circles; rays against rays and circles; lines against lines, rays and
 * circles; and the byte form that segments and circles save and load. Each table row holds the
 * inputs, the integer code the call must return and, as optionals, the points or shapes it must
 * write. Every output starts as kUnset, so a row that expects no output also proves the call left
 * that output untouched. Near compares points within kTol on each axis.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "core/Core_File.h"
#include "math/Math_Shapes2D.h"

using namespace Math;

namespace {

using P = Vector2D;
using Seg = LineSegment2D;

// Absolute tolerance on each coordinate, shared by Near and by the EXPECT_NEAR angle checks; it
// absorbs square-root rounding such as 0.8660254 in the crossing-circle rows.
constexpr float kTol = 1e-4f;

::testing::AssertionResult Near(const Vector2D& actual, const Vector2D& expected) {
    // Both axes must pass and the test uses <=, so a difference of exactly kTol still counts as
    // near. A NaN coordinate always fails, because every comparison with NaN is false.
    if (std::fabs(actual.x - expected.x) <= kTol && std::fabs(actual.y - expected.y) <= kTol)
        return ::testing::AssertionSuccess();
    // Prints both points so a failing table row shows the actual and expected values, not just
    // false.
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", "
                                         << expected.y << ")";
}

// Outputs start here, so a test that writes nothing leaves them recognisable.
const Vector2D kUnset(-999.0f, -999.0f);

}  // namespace

// Rows that expect a single point give no overlap, and rows that give an overlap give no point.
// Code 19 always comes with an overlap segment, and the order of its two ends is part of what is
// checked. The end-point row shows that touching at a shared end counts as a crossing with code 0.
TEST(LineSegment2D, AgainstSegment) {
    struct Case {
        const char* name;
        Seg a, b;
        int code;
        std::optional<P> point;
        std::optional<Seg> overlap;
    } cases[] = {
        {"crossing", Seg(P(0, 0), P(2, 2)), Seg(P(0, 2), P(2, 0)), 0, P(1, 1), {}},
        {"meeting at an end point", Seg(P(0, 0), P(1, 0)), Seg(P(1, 0), P(1, 1)), 0, P(1, 0), {}},
        {"crossing beyond this end", Seg(P(0, 0), P(1, 0)), Seg(P(2, -1), P(2, 1)), 1, {}, {}},
        {"crossing beyond the other's end", Seg(P(0, 0), P(4, 0)), Seg(P(2, 1), P(2, 3)), 1, {}, {}},
        {"parallel", Seg(P(0, 0), P(2, 0)), Seg(P(0, 3), P(2, 3)), 20, {}, {}},
        {"collinear apart", Seg(P(0, 0), P(2, 0)), Seg(P(3, 0), P(4, 0)), 21, {}, {}},
        {"collinear apart, this shorter", Seg(P(0, 0), P(1, 0)), Seg(P(2, 0), P(5, 0)), 21, {}, {}},
        {"other inside", Seg(P(0, 0), P(4, 0)), Seg(P(1, 0), P(2, 0)), 19, {}, Seg(P(1, 0), P(2, 0))},
        {"this inside", Seg(P(1, 0), P(2, 0)), Seg(P(0, 0), P(4, 0)), 19, {}, Seg(P(1, 0), P(2, 0))},
        {"other inside, vertical", Seg(P(0, 0), P(0, 4)), Seg(P(0, 1), P(0, 2)), 19, {}, Seg(P(0, 1), P(0, 2))},
        // Partial overlaps of collinear segments of lengths other than 1: the
        // direction is the sign of the dot product.
        {"other's first end inside, same way", Seg(P(0, 0), P(4, 0)), Seg(P(3, 0), P(5, 0)), 19, {},
         Seg(P(3, 0), P(4, 0))},
        {"other's first end inside, opposite", Seg(P(0, 0), P(4, 0)), Seg(P(1, 0), P(-1, 0)), 19, {},
         Seg(P(1, 0), P(0, 0))},
        {"other's second end inside, same way", Seg(P(0, 0), P(4, 0)), Seg(P(-1, 0), P(1, 0)), 19, {},
         Seg(P(1, 0), P(0, 0))},
        {"other's second end inside, opposite", Seg(P(0, 0), P(4, 0)), Seg(P(5, 0), P(3, 0)), 19, {},
         Seg(P(3, 0), P(4, 0))},
        {"this first end inside, same way", Seg(P(1, 0), P(3, 0)), Seg(P(0, 0), P(2, 0)), 19, {},
         Seg(P(1, 0), P(2, 0))},
        {"this first end inside, opposite", Seg(P(1, 0), P(3, 0)), Seg(P(2, 0), P(0, 0)), 19, {},
         Seg(P(1, 0), P(2, 0))},
        {"this second end inside, same way", Seg(P(0, 0), P(2, 0)), Seg(P(1, 0), P(5, 0)), 19, {},
         Seg(P(2, 0), P(1, 0))},
        {"this second end inside, opposite", Seg(P(0, 0), P(2, 0)), Seg(P(5, 0), P(1, 0)), 19, {},
         Seg(P(2, 0), P(1, 0))},
        {"long segments, same way", Seg(P(0, 0), P(100, 0)), Seg(P(90, 0), P(150, 0)), 19, {},
         Seg(P(90, 0), P(100, 0))},
        // Parallel pairs closer than the unit tolerance count as collinear.
        {"parallel within the tolerance", Seg(P(0, 0), P(2, 0)), Seg(P(0, 0.4f), P(1, 0.4f)), 19, {},
         Seg(P(0, 0.4f), P(1, 0.4f))},
        {"zero length on a segment", Seg(P(1, 0), P(1, 0)), Seg(P(0, 0), P(2, 0)), 19, {}, Seg(P(1, 0), P(1, 0))},
        {"both zero length, apart", Seg(P(1, 0), P(1, 0)), Seg(P(3, 0), P(3, 0)), 21, {}, {}},
    };
    // Every case gets fresh kUnset outputs, so a value written by an earlier row cannot leak into
    // the next.
    for (const Case& c : cases) {
        Vector2D point = kUnset;
        Seg overlap(kUnset, kUnset);
        // Both outputs are always passed, even when the row expects neither to be filled.
        EXPECT_EQ(c.a.IntersectLineSegment(c.b, point, overlap), c.code) << c.name;
        // Only rows with an expected point compare it with tolerance.
        if (c.point) {
            EXPECT_TRUE(Near(point, *c.point)) << c.name;
        } else {
            // Exact equality with kUnset is intended here: any write at all, even a near value,
            // fails the row.
            EXPECT_EQ(point, kUnset) << c.name;
        }
        // The two ends are compared separately and in order, so an overlap with the same span but
        // reversed ends fails.
        if (c.overlap) {
            EXPECT_TRUE(Near(overlap.A, c.overlap->A)) << c.name;
            EXPECT_TRUE(Near(overlap.B, c.overlap->B)) << c.name;
        } else {
            // Only end A is checked for being untouched when no overlap is expected.
            EXPECT_EQ(overlap.A, kUnset) << c.name;
        }
    }
}

// TestIntersection returns only the code. The row with the 0.4 offset expects 20 here but 19 from
// IntersectLineSegment, so the two routines disagree on near-parallel pairs.
TEST(LineSegment2D, CodeOnlyTest) {
    struct Case {
        Seg a, b;
        int code;
    } cases[] = {
        {Seg(P(0, 0), P(2, 2)), Seg(P(0, 2), P(2, 0)), 0},
        {Seg(P(0, 0), P(1, 0)), Seg(P(2, -1), P(2, 1)), 1},
        {Seg(P(0, 0), P(2, 0)), Seg(P(0, 3), P(2, 3)), 20},
        {Seg(P(0, 0), P(2, 0)), Seg(P(0, 0.4f), P(1, 0.4f)), 20},  // exactly collinear only
        {Seg(P(0, 0), P(2, 0)), Seg(P(3, 0), P(4, 0)), 21},
        {Seg(P(0, 0), P(4, 0)), Seg(P(1, 0), P(2, 0)), 19},
        {Seg(P(0, 0), P(4, 0)), Seg(P(3, 0), P(5, 0)), 19},
        {Seg(P(0, 0), P(4, 0)), Seg(P(5, 0), P(3, 0)), 19},
        {Seg(P(0, 0), P(2, 0)), Seg(P(1, 0), P(5, 0)), 19},
        {Seg(P(0, 0), P(1, 0)), Seg(P(2, 0), P(5, 0)), 21},
    };
    for (const Case& c : cases) {
        // The message prints both segments because these rows have no name field.
        EXPECT_EQ(c.a.TestIntersection(c.b), c.code)
            << "(" << c.a.A.x << "," << c.a.A.y << ")-(" << c.a.B.x << "," << c.a.B.y << ") against (" << c.b.A.x
            << "," << c.b.A.y << ")-(" << c.b.B.x << "," << c.b.B.y << ")";
    }
}

// Every row compares both outputs, using value_or(kUnset), so an output the row does not expect
// must still hold kUnset within tolerance. A segment wholly inside the circle, one that misses it,
// and one of zero length all return 1 and write nothing.
TEST(LineSegment2D, AgainstCircle) {
    const Circle2D unit(P(0, 0), 1.0f);
    struct Case {
        const char* name;
        Seg s;
        int code;
        std::optional<P> first, second;
    } cases[] = {
        {"through", Seg(P(-2, 0), P(2, 0)), 15, P(-1, 0), P(1, 0)},
        {"out of the centre", Seg(P(0, 0), P(2, 0)), 14, P(1, 0), {}},
        {"into the centre", Seg(P(-2, 0), P(0, 0)), 14, P(-1, 0), {}},
        {"touching", Seg(P(-1, 1), P(1, 1)), 13, P(0, 1), {}},
        {"touching beyond the end", Seg(P(1, 1), P(2, 1)), 1, {}, {}},
        {"wholly inside", Seg(P(-0.5f, 0), P(0.5f, 0)), 1, {}, {}},
        {"missing", Seg(P(-2, 3), P(2, 3)), 1, {}, {}},
        {"short of the circle", Seg(P(-3, 0), P(-2, 0)), 1, {}, {}},
        {"zero length", Seg(P(5, 5), P(5, 5)), 1, {}, {}},
    };
    for (const Case& c : cases) {
        Vector2D first = kUnset, second = kUnset;
        // In the through row, first is the crossing nearer A and second the one nearer B.
        EXPECT_EQ(c.s.IntersectCircle(unit, first, second), c.code) << c.name;
        EXPECT_TRUE(Near(first, c.first.value_or(kUnset))) << c.name;
        EXPECT_TRUE(Near(second, c.second.value_or(kUnset))) << c.name;

        // The circle's test is the segment's.
        Vector2D first2 = kUnset, second2 = kUnset;
        // The circle's form takes the same segment and returns the same code.
        EXPECT_EQ(unit.IntersectLineSegment(c.s, first2, second2), c.code) << c.name;
        // Only the first output is compared, and exactly, so the circle's form must produce the
        // identical point, not just a near one.
        EXPECT_EQ(first2, first) << c.name;
    }
}

// IsTangent succeeds only when the line of the segment touches the circle at a point inside the
// segment.
TEST(LineSegment2D, Tangent) {
    const Circle2D unit(P(0, 0), 1.0f);
    Vector2D point = kUnset;
    EXPECT_TRUE(Seg(P(-1, 1), P(1, 1)).IsTangent(unit, point));
    EXPECT_TRUE(Near(point, P(0, 1)));
    // Reset before the three false calls, so the check at the end covers all of them.
    point = kUnset;
    EXPECT_FALSE(Seg(P(1, 1), P(3, 1)).IsTangent(unit, point));  // touches beyond its end
    EXPECT_FALSE(Seg(P(-2, 0), P(2, 0)).IsTangent(unit, point));
    EXPECT_FALSE(Seg(P(-2, 2), P(2, 2)).IsTangent(unit, point));
    // The false results left point as kUnset, so a failed tangent test never writes its output.
    EXPECT_EQ(point, kUnset);
}

// Ray2D takes an origin and a direction: Ray2D(P(1,-1), P(0,1)) starts below the segment and
// points up, crossing it at (1,0). A ray that starts at either end and points away from the
// segment yields that end as a single point with code 0. A collinear ray that starts inside yields
// the part ahead of it as the overlap, from the far segment end back to the ray origin. The
// long-direction row shows the direction's length does not matter.
TEST(LineSegment2D, AgainstRay) {
    const Seg s(P(0, 0), P(2, 0));
    struct Case {
        const char* name;
        Seg seg;
        Ray2D ray;
        int code;
        std::optional<P> point;
        std::optional<Seg> overlap;
    } cases[] = {
        {"crossing", s, Ray2D(P(1, -1), P(0, 1)), 0, P(1, 0), {}},
        {"behind the ray", s, Ray2D(P(1, 1), P(0, 1)), 1, {}, {}},
        {"beyond the segment", s, Ray2D(P(3, -1), P(0, 1)), 1, {}, {}},
        {"parallel", s, Ray2D(P(0, 1), P(1, 0)), 20, {}, {}},
        {"covering the segment", s, Ray2D(P(5, 0), P(-1, 0)), 19, {}, Seg(P(0, 0), P(2, 0))},
        {"pointing away", s, Ray2D(P(-1, 0), P(-1, 0)), 21, {}, {}},
        {"from inside, forwards", s, Ray2D(P(1, 0), P(1, 0)), 19, {}, Seg(P(2, 0), P(1, 0))},
        {"from inside, backwards", s, Ray2D(P(1, 0), P(-1, 0)), 19, {}, Seg(P(0, 0), P(1, 0))},
        {"from the first end, away", s, Ray2D(P(0, 0), P(-1, 0)), 0, P(0, 0), {}},
        {"from the second end, away", s, Ray2D(P(2, 0), P(1, 0)), 0, P(2, 0), {}},
        {"vertical, covering", Seg(P(0, 0), P(0, 2)), Ray2D(P(0, 5), P(0, -1)), 19, {}, Seg(P(0, 0), P(0, 2))},
        {"long direction", s, Ray2D(P(-4, 0), P(3, 0)), 19, {}, Seg(P(0, 0), P(2, 0))},
    };
    // Absent expectations fall back to kUnset, so every output is compared with Near in every row.
    for (const Case& c : cases) {
        Vector2D point = kUnset;
        Seg overlap(kUnset, kUnset);
        EXPECT_EQ(c.seg.IntersectRay(c.ray, point, overlap), c.code) << c.name;
        EXPECT_TRUE(Near(point, c.point.value_or(kUnset))) << c.name;
        Seg expected = c.overlap.value_or(Seg(kUnset, kUnset));
        EXPECT_TRUE(Near(overlap.A, expected.A)) << c.name;
        EXPECT_TRUE(Near(overlap.B, expected.B)) << c.name;
    }
}

// Line2D takes a point and a direction, and the direction's sign and length do not matter: (0,-3)
// still crosses at (2,0). A line lying on the segment returns 19 but writes no point.
TEST(LineSegment2D, AgainstLine) {
    const Seg s(P(0, 0), P(2, 0));
    struct Case {
        const char* name;
        Line2D line;
        int code;
        std::optional<P> point;
    } cases[] = {
        {"crossing", Line2D(P(1, 5), P(0, 1)), 0, P(1, 0)},
        {"crossing at an end", Line2D(P(2, 5), P(0, -3)), 0, P(2, 0)},
        {"crossing beyond", Line2D(P(3, 5), P(0, 1)), 1, {}},
        {"lying on it", Line2D(P(7, 0), P(1, 0)), 19, {}},
        {"parallel", Line2D(P(0, 1), P(-3, 0)), 20, {}},
    };
    for (const Case& c : cases) {
        Vector2D point = kUnset;
        // IntersectLine writes only a point; it has no overlap output.
        EXPECT_EQ(s.IntersectLine(c.line, point), c.code) << c.name;
        EXPECT_TRUE(Near(point, c.point.value_or(kUnset))) << c.name;
    }
}

// aligned is true only for segments on the same line, whatever their direction: (0,1)-(2,1) is
// parallel but not aligned, while (0,0)-(-7,0) is aligned with an angle of pi. The angle is in
// radians, with half of pi for the perpendicular row, unlike Ray2D::GetAngleBetween, which returns
// degrees.
TEST(LineSegment2D, DirectionRelations) {
    const Seg x(P(0, 0), P(1, 0));
    struct Case {
        Seg other;
        bool perpendicular, parallel, aligned;
        float angle;
    } cases[] = {
        {Seg(P(0, 0), P(0, 1)), true, false, false, 1.5707964f},
        {Seg(P(0, 1), P(2, 1)), false, true, false, 0.0f},
        {Seg(P(3, 0), P(5, 0)), false, true, true, 0.0f},
        {Seg(P(0, 0), P(-7, 0)), false, true, true, 3.1415927f},
        {Seg(P(0, 0), P(3, 3)), false, false, false, 0.7853982f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(x.IsPerpendicular(c.other), c.perpendicular);
        EXPECT_EQ(x.IsParallel(c.other), c.parallel);
        EXPECT_EQ(x.IsAligned(c.other), c.aligned);
        EXPECT_NEAR(x.GetAngleBetween(c.other), c.angle, kTol);
    }
    // Rounding may put the cosine of equal directions just above 1.
    Seg skew(P(0, 0), P(0.1f, 0.7f));
    // The second direction, (0.3,2.1), is exactly three times (0.1,0.7), so the angle must be
    // zero. The looser 1e-3 allows for rounding, and EXPECT_NEAR fails if the result is NaN.
    EXPECT_NEAR(skew.GetAngleBetween(Seg(P(1, 1), P(1.3f, 3.1f))), 0.0f, 1e-3f);
}

// For unit circles at (0,0) and (1,0), the crossings lie at x = 0.5, y = ±sqrt(1 - 0.25) =
// ±0.8660254, with the positive y first. Swapping which circle is inside changes the code from 26
// to 3, yet internal touching returns 27 with the point (3,0) in either order. Coincident circles
// return 19 and write no points.
TEST(Circle2D, AgainstCircle) {
    struct Case {
        const char* name;
        Circle2D a, b;
        int code;
        std::optional<P> first, second;
    } cases[] = {
        {"apart", Circle2D(P(0, 0), 1), Circle2D(P(3, 0), 1), 2, {}, {}},
        {"other inside", Circle2D(P(0, 0), 3), Circle2D(P(1, 0), 1), 26, {}, {}},
        {"this inside", Circle2D(P(1, 0), 1), Circle2D(P(0, 0), 3), 3, {}, {}},
        {"crossing", Circle2D(P(0, 0), 1), Circle2D(P(1, 0), 1), 15, P(0.5f, 0.8660254f), P(0.5f, -0.8660254f)},
        {"crossing, vertical", Circle2D(P(0, 0), 1), Circle2D(P(0, 1), 1), 15, P(-0.8660254f, 0.5f),
         P(0.8660254f, 0.5f)},
        {"touching outside", Circle2D(P(0, 0), 1), Circle2D(P(2, 0), 1), 28, P(1, 0), {}},
        {"touching inside", Circle2D(P(0, 0), 3), Circle2D(P(2, 0), 1), 27, P(3, 0), {}},
        {"touching inside the other", Circle2D(P(2, 0), 1), Circle2D(P(0, 0), 3), 27, P(3, 0), {}},
        {"coincident", Circle2D(P(4, 5), 2), Circle2D(P(4, 5), 2), 19, {}, {}},
    };
    for (const Case& c : cases) {
        Vector2D first = kUnset, second = kUnset;
        // Both outputs are checked in every row; a single-point result must leave second as
        // kUnset.
        EXPECT_EQ(c.a.IntersectCircle(c.b, first, second), c.code) << c.name;
        EXPECT_TRUE(Near(first, c.first.value_or(kUnset))) << c.name;
        EXPECT_TRUE(Near(second, c.second.value_or(kUnset))) << c.name;
    }
}

// Three outputs are possible: a point for a single crossing, a segment between the origins for
// facing collinear rays, and a ray for collinear rays going the same way. The expected ray is the
// one whose origin lies further ahead, and it keeps that ray's own direction, for example (3,0),
// not a unit vector. Rays from the same origin pointing opposite ways meet only at that origin,
// with code 0.
TEST(Ray2D, AgainstRay) {
    struct Case {
        const char* name;
        Ray2D a, b;
        int code;
        std::optional<P> point;
        std::optional<Seg> segment;
        std::optional<Ray2D> ray;
    } cases[] = {
        {"crossing", Ray2D(P(0, 0), P(1, 0)), Ray2D(P(2, -1), P(0, 1)), 0, P(2, 0), {}, {}},
        {"crossing behind the other", Ray2D(P(0, 0), P(1, 0)), Ray2D(P(2, 1), P(0, 1)), 1, {}, {}, {}},
        {"crossing behind this", Ray2D(P(0, 0), P(-1, 0)), Ray2D(P(2, -1), P(0, 1)), 1, {}, {}, {}},
        {"parallel", Ray2D(P(0, 0), P(1, 0)), Ray2D(P(0, 1), P(1, 0)), 20, {}, {}, {}},
        {"facing", Ray2D(P(0, 0), P(1, 0)), Ray2D(P(3, 0), P(-1, 0)), 22, {}, Seg(P(0, 0), P(3, 0)), {}},
        {"facing, long directions", Ray2D(P(0, 0), P(2, 0)), Ray2D(P(3, 0), P(-5, 0)), 22, {}, Seg(P(0, 0), P(3, 0)),
         {}},
        {"facing, vertical", Ray2D(P(0, 0), P(0, 1)), Ray2D(P(0, 5), P(0, -1)), 22, {}, Seg(P(0, 0), P(0, 5)), {}},
        {"back to back", Ray2D(P(0, 0), P(-1, 0)), Ray2D(P(3, 0), P(1, 0)), 21, {}, {}, {}},
        {"same way, this ahead", Ray2D(P(2, 0), P(1, 0)), Ray2D(P(0, 0), P(1, 0)), 23, {}, {},
         Ray2D(P(2, 0), P(1, 0))},
        {"same way, the other ahead", Ray2D(P(0, 0), P(1, 0)), Ray2D(P(2, 0), P(1, 0)), 23, {}, {},
         Ray2D(P(2, 0), P(1, 0))},
        {"same way, directions not unit", Ray2D(P(2, 0), P(3, 0)), Ray2D(P(0, 0), P(0.5f, 0)), 23, {}, {},
         Ray2D(P(2, 0), P(3, 0))},
        {"same origin, opposite", Ray2D(P(1, 1), P(1, 0)), Ray2D(P(1, 1), P(-1, 0)), 0, P(1, 1), {}, {}},
    };
    for (const Case& c : cases) {
        Vector2D point = kUnset;
        Seg segment(kUnset, kUnset);
        Ray2D ray(kUnset, kUnset);
        // All three outputs are passed every time; the ones a row does not expect must stay
        // kUnset.
        EXPECT_EQ(c.a.IntersectRay(c.b, point, segment, ray), c.code) << c.name;
        EXPECT_TRUE(Near(point, c.point.value_or(kUnset))) << c.name;
        Seg s = c.segment.value_or(Seg(kUnset, kUnset));
        EXPECT_TRUE(Near(segment.A, s.A)) << c.name;
        EXPECT_TRUE(Near(segment.B, s.B)) << c.name;
        Ray2D r = c.ray.value_or(Ray2D(kUnset, kUnset));
        EXPECT_TRUE(Near(ray.origin, r.origin)) << c.name;
        EXPECT_TRUE(Near(ray.direction, r.direction)) << c.name;
    }
}

// A ray that touches the circle ahead of its origin returns 14, not the 13 the segment touching
// row returns. A ray from the centre yields only its exit point, as first.
TEST(Ray2D, AgainstCircle) {
    const Circle2D unit(P(0, 0), 1.0f);
    struct Case {
        const char* name;
        Ray2D ray;
        int code;
        std::optional<P> first, second;
    } cases[] = {
        {"through", Ray2D(P(-2, 0), P(1, 0)), 15, P(-1, 0), P(1, 0)},
        {"from the centre", Ray2D(P(0, 0), P(1, 0)), 14, P(1, 0), {}},
        {"pointing away", Ray2D(P(2, 0), P(1, 0)), 1, {}, {}},
        {"touching", Ray2D(P(-2, 1), P(1, 0)), 14, P(0, 1), {}},
        {"touching behind", Ray2D(P(2, 1), P(1, 0)), 1, {}, {}},
        {"missing", Ray2D(P(-2, 2), P(1, 0)), 1, {}, {}},
    };
    for (const Case& c : cases) {
        Vector2D first = kUnset, second = kUnset;
        EXPECT_EQ(c.ray.IntersectCircle(unit, first, second), c.code) << c.name;
        EXPECT_TRUE(Near(first, c.first.value_or(kUnset))) << c.name;
        EXPECT_TRUE(Near(second, c.second.value_or(kUnset))) << c.name;
    }
    // IsTangent on a ray needs the touching point in front of the origin: the same line aimed the
    // other way, from (2,1), is false.
    Vector2D point = kUnset;
    EXPECT_TRUE(Ray2D(P(-2, 1), P(1, 0)).IsTangent(unit, point));
    EXPECT_TRUE(Near(point, P(0, 1)));
    EXPECT_FALSE(Ray2D(P(2, 1), P(1, 0)).IsTangent(unit, point));
    EXPECT_FALSE(Ray2D(P(-2, 0), P(1, 0)).IsTangent(unit, point));
}

// Angles here are in degrees. The second overload takes a bare direction, and direction lengths
// such as (0,2) or (2,2) do not change the result.
TEST(Ray2D, AngleBetweenInDegrees) {
    EXPECT_NEAR(Ray2D(P(0, 0), P(1, 0)).GetAngleBetween(Ray2D(P(5, 5), P(0, 2))), 90.0f, kTol);
    EXPECT_NEAR(Ray2D(P(0, 0), P(1, 0)).GetAngleBetween(P(-3, 0)), 180.0f, kTol);
    EXPECT_NEAR(Ray2D(P(0, 0), P(1, 1)).GetAngleBetween(P(2, 2)), 0.0f, kTol);
}

// The far-off row shows the crossing may lie anywhere on the line: from (-50,1) with direction
// (1,1), y reaches 0 at t = -1, which gives (-51,0).
TEST(Line2D, AgainstLineRayAndCircle) {
    const Line2D x(P(0, 0), P(1, 0));
    struct LineCase {
        const char* name;
        Line2D other;
        int code;
        std::optional<P> point;
    } lines[] = {
        {"crossing", Line2D(P(3, 7), P(0, 2)), 0, P(3, 0)},
        {"crossing far off", Line2D(P(-50, 1), P(1, 1)), 0, P(-51, 0)},
        {"parallel", Line2D(P(0, 5), P(1, 0)), 20, {}},
        {"the same line", Line2D(P(9, 0), P(-2, 0)), 19, {}},
    };
    for (const LineCase& c : lines) {
        Vector2D point = kUnset;
        EXPECT_EQ(x.IntersectLine(c.other, point), c.code) << c.name;
        EXPECT_TRUE(Near(point, c.point.value_or(kUnset))) << c.name;
    }

    // Against a line, a ray crosses only ahead of its origin: from (2,1) pointing up it returns 1.
    // A ray lying on the line returns 19 without a point.
    struct RayCase {
        const char* name;
        Ray2D ray;
        int code;
        std::optional<P> point;
    } rays[] = {
        {"crossing", Ray2D(P(2, -1), P(0, 1)), 0, P(2, 0)},
        {"pointing away", Ray2D(P(2, 1), P(0, 1)), 1, {}},
        {"on the line", Ray2D(P(5, 0), P(-1, 0)), 19, {}},
        {"parallel", Ray2D(P(0, 1), P(1, 0)), 20, {}},
    };
    for (const RayCase& c : rays) {
        Vector2D point = kUnset;
        EXPECT_EQ(x.IntersectRay(c.ray, point), c.code) << c.name;
        EXPECT_TRUE(Near(point, c.point.value_or(kUnset))) << c.name;
    }

    // A line through the circle returns 0, where a segment through it returns 15. The two points
    // come in the order of the line's direction: (1,0) gives (-1,0) first, while (-2,0) starting
    // at (5,0) gives (1,0) first.
    const Circle2D unit(P(0, 0), 1.0f);
    struct CircleCase {
        const char* name;
        Line2D line;
        int code;
        std::optional<P> first, second;
    } circles[] = {
        {"through", Line2D(P(0, 0), P(1, 0)), 0, P(-1, 0), P(1, 0)},
        {"through, from outside", Line2D(P(5, 0), P(-2, 0)), 0, P(1, 0), P(-1, 0)},
        {"touching", Line2D(P(0, 1), P(1, 0)), 13, P(0, 1), {}},
        {"missing", Line2D(P(0, 2), P(1, 0)), 1, {}, {}},
    };
    for (const CircleCase& c : circles) {
        Vector2D first = kUnset, second = kUnset;
        EXPECT_EQ(c.line.IntersectCircle(unit, first, second), c.code) << c.name;
        EXPECT_TRUE(Near(first, c.first.value_or(kUnset))) << c.name;
        EXPECT_TRUE(Near(second, c.second.value_or(kUnset))) << c.name;
    }
    Vector2D point = kUnset;
    // The direction (-1,0) is reversed relative to the touching row above, and it still touches at
    // (0,1).
    EXPECT_TRUE(Line2D(P(7, 1), P(-1, 0)).IsTangent(unit, point));
    EXPECT_TRUE(Near(point, P(0, 1)));
    // A line through the centre crosses twice, so it is not tangent.
    EXPECT_FALSE(Line2D(P(0, 0), P(1, 0)).IsTangent(unit, point));
}

// Each Save appends to the same file: 16 bytes for the segment's four floats, then 12 for the
// circle's three, for 28 in all.
TEST(Shapes2D, StreamForms) {
    Core::MemoryFile file;
    Seg(P(1.5f, -2.0f), P(3.0f, 0.25f)).Save(file);
    ASSERT_EQ(file.GetBuffer().GetSize(), 16);
    Circle2D(P(-1.0f, 2.0f), 0.5f).Save(file);
    ASSERT_EQ(file.GetBuffer().GetSize(), 28);
    // The expected bytes are fixed literals, so any change to field order or byte order breaks the
    // stored format.
    const std::vector<uint8_t> expected{
        0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x3E,  // segment
        0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x3F,                          // circle
    };
    const uint8_t* data = file.GetBuffer().GetData();
    EXPECT_EQ(std::vector<uint8_t>(data, data + 28), expected);

    Seg s;
    Circle2D c;
    // The test expects Load on the same file to return the segment written first, so reading
    // starts at the buffer's beginning, not where writing stopped.
    s.Load(file);
    c.Load(file);
    EXPECT_FALSE(file.HasFailed());
    EXPECT_EQ(s.A, P(1.5f, -2.0f));
    EXPECT_EQ(s.B, P(3.0f, 0.25f));
    EXPECT_EQ(c.center, P(-1.0f, 2.0f));
    EXPECT_EQ(c.radius, 0.5f);

    // A cut stream fails; the shape takes no bytes from beyond it.
    Core::MemoryFile cut(expected.data(), 10);
    Seg partial;
    partial.Load(cut);
    EXPECT_TRUE(cut.HasFailed());
    EXPECT_EQ(partial.A, P(1.5f, -2.0f));
}
