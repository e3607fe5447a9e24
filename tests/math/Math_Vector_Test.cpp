/*
 * Edge-case tests for Vector2D, Vector3D and Quaternion: the short-vector threshold in 2D
 * normalisation, Reflect, exact axes from FromAngle, operators and exact comparison, the inclusive
 * IsNear, ClassifyToCircle, projection onto a line, 3D normalisation and cross products, and
 * quaternion axis-angle setup, products, normalisation and conversion to a matrix.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Math_Matrix4x4.h"
#include "math/Math_Quaternion.h"
#include "math/Math_Vector2D.h"
#include "math/Math_Vector3D.h"

using Math::Vector2D;
using Math::Vector3D;

TEST(Vector2D, NormalizeLeavesShortVectors) {
    // below is the largest float under 0.0005, so the table brackets the threshold exactly:
    // lengths under it leave the vector unchanged, and a length equal to it normalises.
    const float below = std::nextafter(0.0005f, 0.0f);
    struct Case {
        Vector2D in, out;
    } cases[] = {
        {{0.0003f, 0.0003f}, {0.0003f, 0.0003f}},  // length about 0.00042: unchanged
        {{below, 0.0f}, {below, 0.0f}},
        {{0.0005f, 0.0f}, {1.0f, 0.0f}},            // the threshold itself normalises
        {{-0.0005f, 0.0f}, {-1.0f, 0.0f}},
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
        {{3.0f, 4.0f}, {0.6f, 0.8f}},
    };
    for (const Case& c : cases) {
        Vector2D v = c.in;
        v.Normalize();
        EXPECT_FLOAT_EQ(v.x, c.out.x) << c.in.x << "," << c.in.y;
        EXPECT_FLOAT_EQ(v.y, c.out.y) << c.in.x << "," << c.in.y;
    }
    // A length of 0.001, just above the threshold, normalises like any other vector: (0.0006,
    // 0.0008) becomes (0.6, 0.8).
    Vector2D small(0.0006f, 0.0008f);
    small.Normalize();
    EXPECT_NEAR(small.x, 0.6f, 1e-6f);
    EXPECT_NEAR(small.y, 0.8f, 1e-6f);
    // Normalized returns a new vector, and a zero vector stays zero.
    EXPECT_EQ(Math::Normalized(Vector2D()), Vector2D());
    EXPECT_EQ(Math::Normalized(Vector2D(0.0f, -2.0f)), Vector2D(0.0f, -1.0f));
}

TEST(Vector2D, Reflect) {
    // Both expected results have length 1 or 0: (3,-4) reflected about (0,1) gives (0.6, 0.8), and
    // an input shorter than the normalise threshold gives the zero vector.
    EXPECT_EQ(Vector2D(0.0001f, 0.0f).Reflect(Vector2D(0.0f, 1.0f)), Vector2D(0.0f, 0.0f));
    const Vector2D r = Vector2D(3.0f, -4.0f).Reflect(Vector2D(0.0f, 1.0f));
    EXPECT_FLOAT_EQ(r.x, 0.6f);
    EXPECT_FLOAT_EQ(r.y, 0.8f);
}

// The argument is in degrees, and multiples of 90, including -90 and 360, must give exact axis
// values under EXPECT_EQ, with no rounding residue.
TEST(Vector2D, FromAngleGivesExactAxes) {
    struct Case {
        float degrees;
        Vector2D exact;
    } cases[] = {
        {0.0f, {1.0f, 0.0f}}, {90.0f, {0.0f, 1.0f}}, {180.0f, {-1.0f, 0.0f}}, {270.0f, {0.0f, -1.0f}},
        {-90.0f, {0.0f, -1.0f}}, {360.0f, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Vector2D v = Vector2D::FromAngle(c.degrees);
        EXPECT_EQ(v, c.exact) << c.degrees << ": " << v.x << "," << v.y;
        // Where the expected coordinate is zero, the result must be +0. Elsewhere signbit(1.0f) is
        // false, so the check passes trivially.
        EXPECT_FALSE(std::signbit(c.exact.x == 0.0f ? v.x : 1.0f)) << c.degrees;  // zeros are +0
    }
    const Vector2D d = Vector2D::FromAngle(45.0f);
    EXPECT_NEAR(d.x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(d.y, 0.70710678f, 1e-6f);
}

TEST(Vector2D, ArithmeticAndComparison) {
    Vector2D a(1.0f, 2.0f), b(3.0f, -4.0f);
    EXPECT_EQ(a + b, Vector2D(4.0f, -2.0f));
    EXPECT_EQ(a - b, Vector2D(-2.0f, 6.0f));
    EXPECT_EQ(-a, Vector2D(-1.0f, -2.0f));
    EXPECT_EQ(a * 2.0f, Vector2D(2.0f, 4.0f));
    EXPECT_EQ(2.0f * a, Vector2D(2.0f, 4.0f));
    EXPECT_EQ(b / 2.0f, Vector2D(1.5f, -2.0f));
    EXPECT_FLOAT_EQ(a.Dot(b), -5.0f);
    EXPECT_FLOAT_EQ(Math::DotProduct(a, b), -5.0f);
    EXPECT_FLOAT_EQ(b.Length(), 5.0f);
    // 2.0000002f is the next float above 2, so != compares exactly and uses no tolerance.
    EXPECT_TRUE(a != Vector2D(1.0f, 2.0000002f));
    EXPECT_FALSE(a != Vector2D(1.0f, 2.0f));
    a += b;
    EXPECT_EQ(a, Vector2D(4.0f, -2.0f));
    a -= b;
    EXPECT_EQ(a, Vector2D(1.0f, 2.0f));
    a.SetZero();
    EXPECT_EQ(a, Vector2D());
}

TEST(Vector2D, IsNearIncludesBothEnds) {
    // Both ends of the range [b - tol, b + tol] count as near, and NaN never does.
    EXPECT_TRUE(Math::IsNear(1.5f, 1.0f, 0.5f));
    EXPECT_TRUE(Math::IsNear(0.5f, 1.0f, 0.5f));
    EXPECT_FALSE(Math::IsNear(1.6f, 1.0f, 0.5f));
    EXPECT_FALSE(Math::IsNear(std::nanf(""), 1.0f, 0.5f));
}

// From the centre, (13,14) is offset by (3,4), exactly 5 away, so it lies on the circle. Moving
// 0.1 closer gives 3 and 0.1 further gives 2.
TEST(Vector2D, ClassifyToCircle) {
    const Vector2D centre(10.0f, 10.0f);
    EXPECT_EQ(Vector2D(13.0f, 14.0f).ClassifyToCircle(centre, 5.0f), 0);  // exactly on it
    EXPECT_EQ(Vector2D(13.0f, 13.9f).ClassifyToCircle(centre, 5.0f), 3);
    EXPECT_EQ(Vector2D(13.0f, 14.1f).ClassifyToCircle(centre, 5.0f), 2);
}

TEST(Vector2D, ProjectOnLine) {
    Vector2D foot(-1.0f, -1.0f);
    // The line passes through (0,1) with direction (2,0), which is y = 1. The point (3,4) is 3
    // from it, and its foot is (3,1); the direction need not be a unit vector.
    EXPECT_FLOAT_EQ(Vector2D(3.0f, 4.0f).ProjectOnLine(Vector2D(0.0f, 1.0f), Vector2D(2.0f, 0.0f), foot), 3.0f);
    EXPECT_EQ(foot, Vector2D(3.0f, 1.0f));
    // A zero direction keeps the caller's foot in the line form.
    foot = Vector2D(0.0f, 4.0f);
    // Both calls return 3 and leave the caller's foot as set.
    EXPECT_FLOAT_EQ(Vector2D(3.0f, 4.0f).ProjectOnLine2D(Vector2D(), Vector2D(), foot), 3.0f);
    EXPECT_EQ(foot, Vector2D(0.0f, 4.0f));
    EXPECT_FLOAT_EQ(Vector2D(3.0f, 4.0f).ProjectOnLine2D(Vector2D(), Vector2D(0.0f, 5.0f), foot), 3.0f);
    EXPECT_EQ(foot, Vector2D(0.0f, 4.0f));
}

TEST(Vector3D, NormalizeAndCross) {
    Vector3D zero;
    zero.Normalize();
    EXPECT_EQ(zero, Vector3D());
    // A component of 0.0001 normalises to a unit vector, unlike a 2D vector of that length.
    Vector3D v(0.0f, 0.0f, 0.0001f);  // no threshold in 3D: only exactly 0 is kept
    v.Normalize();
    EXPECT_EQ(v, Vector3D(0.0f, 0.0f, 1.0f));
    // Swapping the operands negates the result, and x cross y gives +z.
    EXPECT_EQ(Math::CrossProduct(Vector3D(1, 0, 0), Vector3D(0, 1, 0)), Vector3D(0, 0, 1));
    EXPECT_EQ(Math::CrossProduct(Vector3D(0, 1, 0), Vector3D(1, 0, 0)), Vector3D(0, 0, -1));
    EXPECT_EQ(Math::Position3D().w, 1.0f);
}

TEST(Quaternion, FromAxisAngleNormalisesTheAxisArgument) {
    // FromAxisAngle takes the axis by reference and normalises it in place, as the check on axis
    // shows. For 90 degrees about z, w and z are both sqrt(2)/2 = 0.70710678.
    Vector3D axis(0.0f, 0.0f, 2.0f);
    Math::Quaternion q;
    q.FromAxisAngle(axis, 90.0f);
    EXPECT_EQ(axis, Vector3D(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(q.w, 0.70710678f, 1e-6f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_NEAR(q.z, 0.70710678f, 1e-6f);

    Vector3D none;
    q.FromAxisAngle(none, 90.0f);  // a zero axis stays zero: a pure w, normalised to 1
    EXPECT_EQ(none, Vector3D());
    EXPECT_FLOAT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
}

TEST(Quaternion, ProductNormalizeAndMatrix) {
    const Math::Quaternion identity;
    // Components are given in the order w, x, y, z, as Quaternion(0,1,0,0) acting as i below
    // shows.
    const Math::Quaternion q(0.5f, -0.5f, 0.25f, 0.75f);
    Math::Quaternion left = identity;
    left *= q;
    EXPECT_EQ(left, q);
    Math::Quaternion right = q;
    right *= identity;
    EXPECT_EQ(right, q);

    // i * j = k
    Math::Quaternion i(0, 1, 0, 0);
    i *= Math::Quaternion(0, 0, 1, 0);
    EXPECT_EQ(i, Math::Quaternion(0, 0, 0, 1));
    Math::Quaternion self(0, 1, 0, 0);
    // Squaring in place must give -1, so the product uses the argument's values from before the
    // change.
    self *= self;  // i * i = -1, the argument read before the change
    EXPECT_EQ(self, Math::Quaternion(-1, 0, 0, 0));

    // Normalising an all-zero quaternion leaves it zero, while (2,0,0,0) scales to (1,0,0,0).
    Math::Quaternion zero(0, 0, 0, 0);
    zero.Normalize();
    EXPECT_EQ(zero, Math::Quaternion(0, 0, 0, 0));
    Math::Quaternion two(2, 0, 0, 0);
    two.Normalize();
    EXPECT_EQ(two, Math::Quaternion(1, 0, 0, 0));

    Vector3D axis(0, 0, 1);
    Math::Quaternion turn;
    turn.FromAxisAngle(axis, 90.0f);
    Math::Matrix4x4 m;
    turn.ToMatrix(m);
    // The 90-degree turn about z is compared element by element within 1e-6, since sin and cos
    // leave small residues where the exact values are 0 and 1.
    const float expected[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(m.m[e], expected[e], 1e-6f) << e;
}
