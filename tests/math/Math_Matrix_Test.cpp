/*
 * Tests the 4x4 and 3x3 float matrices: products with the identity and with transforms, point
 * transforms, the column-major element layout, the projection builders, determinants, and the two
 * inversion paths with their small-determinant thresholds. In a product the left operand is
 * applied last.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "math/Math_Matrix3.h"
#include "math/Math_Matrix4x4.h"

using Math::Matrix3;
using Math::Matrix4x4;
using Math::Vector2D;
using Math::Vector3D;

namespace {

// Only the four diagonal slots change from the default, which the identity checks show to be the
// identity, so the determinant is a*b*c*d.
Matrix4x4 Diagonal(float a, float b, float c, float d) {
    Matrix4x4 m;
    m.m[0] = a;
    m.m[5] = b;
    m.m[10] = c;
    m.m[15] = d;
    return m;
}

// In the column-major layout m[3] is row 3 of column 0, so the bottom row is no longer 0,0,0,1.
Matrix4x4 General() {
    Matrix4x4 m = Matrix4x4::Translation(3, -2, 7) * Matrix4x4::RotationZ(30) * Matrix4x4::Scaling(2, 0.5f, 4);
    m.m[3] = 0.25f;  // make the last row non-trivial too
    return m;
}

}  // namespace

TEST(Matrix4x4, ConstructionAndProducts) {
    const Matrix4x4 identity;
    const Matrix4x4 g = General();
    EXPECT_EQ(identity * g, g);
    EXPECT_EQ(g * identity, g);
    Matrix4x4 other = g;
    EXPECT_EQ(Matrix4x4::Identity(other), identity);

    Vector3D out;
    Matrix4x4::TransformPoint(out, Matrix4x4::Translation(10, 20, 30), Vector3D(1, 2, 3));
    EXPECT_EQ(out, Vector3D(11, 22, 33));
    // this on the left: T x S scales first, then translates.
    const Vector3D p = (Matrix4x4::Translation(1, 2, 3) * Matrix4x4::Scaling(2, 2, 2)).TransformPoint(Vector3D(1, 1, 1));
    // (1,1,1) scales to (2,2,2), then (1,2,3) is added to give (3,4,5).
    EXPECT_EQ(p, Vector3D(3, 4, 5));

    const Vector3D turned = Matrix4x4::RotationZ(90).TransformPoint(Vector3D(1, 0, 0));
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);
    EXPECT_EQ(turned.z, 0.0f);

    const Math::Vector4D v = Matrix4x4::Translation(10, 20, 30) * Math::Vector4D(1, 2, 3, 1);
    EXPECT_EQ(v, Math::Vector4D(11, 22, 33, 1));
    const Matrix4x4 scaled = g * 2.0f;
    for (int e = 0; e < 16; ++e) EXPECT_EQ(scaled.m[e], g.m[e] * 2.0f);
}

TEST(Matrix4x4, TimesScalingGivesTheFullProductsBits) {
    // The short form must give every bit of the full product for finite
    // elements: signed zeros, negative and zero scales, large and tiny values.
    Matrix4x4 turned = Matrix4x4::Translation(12.5f, -3.0f, 0.0f) * Matrix4x4::RotationZ(-37.0f);
    Matrix4x4 awkward;
    const float values[16] = {-0.0f, 1e-30f, -3.5f, 0.0f, 7e30f, -0.0f, 2.0f, -1.0f,
                              0.1f,  -0.2f,  0.3f,  -0.0f, 5.0f, 6.0f, -0.0f, 1.0f};
    for (int i = 0; i < 16; ++i) awkward.m[i] = values[i];
    const Matrix4x4 matrices[] = {Matrix4x4(), turned, awkward};
    // The scales mix powers of two with zero, negative zero and negative factors, so the products
    // land on signed zeros and on sign flips.
    const float scales[][3] = {{64, 64, 1}, {-64, 32, 1}, {0, -0.0f, 1}, {0.015625f, 3, -2}};
    for (const Matrix4x4& a : matrices) {
        for (const auto& s : scales) {
            const Matrix4x4 full = a * Matrix4x4::Scaling(s[0], s[1], s[2]);
            const Matrix4x4 fast = a.TimesScaling(s[0], s[1], s[2]);
            for (int i = 0; i < 16; ++i) {
                // Checked apart from the value because == treats -0.0 and 0.0 as equal, and the
                // two forms must also agree on the sign of each zero.
                EXPECT_EQ(std::signbit(fast.m[i]), std::signbit(full.m[i])) << "element " << i;
                EXPECT_EQ(fast.m[i], full.m[i]) << "element " << i;
            }
        }
    }
}

TEST(Matrix4x4, ColumnMajorLayout) {
    const Matrix4x4 t = Matrix4x4::Translation(1, 2, 3);
    // The translation sits in the last column, elements 12 to 14, and At takes the row and then
    // the column, so At(0, 3) is m[12].
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_EQ(t.At(0, 3), 1.0f);
    Matrix4x4 transposed = t;
    transposed.Transpose();
    EXPECT_EQ(transposed.m[3], 1.0f);
    EXPECT_EQ(transposed.m[7], 2.0f);
    EXPECT_EQ(transposed.m[11], 3.0f);
    transposed.Transpose();
    EXPECT_EQ(transposed, t);
}

TEST(Matrix4x4, Projections) {
    const Matrix4x4 p = Matrix4x4::Perspective(90, 1, 1, 100);
    // A 90 degree field of view gives a focal term of 1/tan(45) = 1. With near 1 and far 100,
    // m[10] = (100 + 1) / (1 - 100), m[14] = 2 * 100 * 1 / (1 - 100) and m[11] = -1.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 101.0f / -99.0f, -1, 0, 0, 200.0f / -99.0f, 0};
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(p.m[e], expected[e], 1e-6f) << e;

    const Matrix4x4 o = Matrix4x4::Orthographic(0, 1280, 0, 720);
    // Left 0, right 1280, bottom 0, top 720 give scales 2/1280 and 2/720, offsets -1 and -1, and a
    // z scale of -1 with no offset.
    const float ortho[16] = {2.0f / 1280, 0, 0, 0, 0, 2.0f / 720, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    for (int e = 0; e < 16; ++e) EXPECT_FLOAT_EQ(o.m[e], ortho[e]) << e;
}

TEST(Matrix4x4, DeterminantAndInverse) {
    EXPECT_FLOAT_EQ(Diagonal(2, 3, 4, 5).Determinant(), 120.0f);
    const Matrix4x4 g = General();
    Matrix4x4 inverse;
    // Matrix4x4::Inverse takes the output first and the input second.
    Matrix4x4::Inverse(inverse, g);
    const Matrix4x4 product = g * inverse;
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(product.m[e], Matrix4x4().m[e], 1e-5f) << e;
    Matrix4x4 inverted = g;
    inverted.Invert();
    for (int e = 0; e < 16; ++e) EXPECT_NEAR(inverted.m[e], inverse.m[e], 1e-6f) << e;
}

// Invert refuses only an exact zero determinant, Inverse anything strictly
// within 0.0005 of zero (where it returns its input).
TEST(Matrix4x4, InverseThresholds) {
    const float below = std::nextafter(0.0005f, 0.0f);
    // Each case says whether Invert alters the matrix and whether Inverse inverts it. For a
    // diagonal input the determinant is the product of the entries, so four entries of 0.1 give
    // about 0.0001, below 0.0005.
    struct Case {
        Matrix4x4 matrix;
        bool invertChanges;
        bool inverseInverts;
    } cases[] = {
        {Diagonal(0.1f, 0.1f, 0.1f, 0.1f), true, false},  // determinant about 0.0001
        {Diagonal(0.0005f, 1, 1, 1), true, true},          // exactly the threshold
        {Diagonal(-0.0005f, 1, 1, 1), true, true},
        {Diagonal(below, 1, 1, 1), true, false},
        {Diagonal(0, 1, 1, 1), false, false},
        {Diagonal(0, 0, 0, 0), false, false},
    };
    for (const Case& c : cases) {
        Matrix4x4 m = c.matrix;
        m.Invert();
        EXPECT_EQ(!(m == c.matrix), c.invertChanges) << c.matrix.m[0];
        if (c.invertChanges) {
            EXPECT_FLOAT_EQ(m.m[0] * c.matrix.m[0], 1.0f);
        }
        // Pre-filled with a scaling, so only a real copy of the input passes the else branch, not
        // an untouched output.
        Matrix4x4 out = Matrix4x4::Scaling(7, 7, 7);
        Matrix4x4::Inverse(out, c.matrix);
        if (c.inverseInverts) {
            EXPECT_FLOAT_EQ(out.m[0] * c.matrix.m[0], 1.0f);
        } else {
            EXPECT_EQ(out, c.matrix) << c.matrix.m[0];  // a copy, bit for bit
        }
    }
}

TEST(Matrix3, TransformsAndProducts) {
    Vector2D out;
    Matrix3::TransformPoint(out, Matrix3::Translation(5, -3), Vector2D(1, 2));
    EXPECT_EQ(out, Vector2D(6, -1));
    EXPECT_EQ(Matrix3::Translation(Vector2D(5, -3)), Matrix3::Translation(5, -3));
    const Vector2D turned = Matrix3::Rotation(90).TransformPoint(Vector2D(1, 0));
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-6f);

    Matrix3 rowTranslated = Matrix3::Rotation(90);
    rowTranslated.m[6] = 10;
    rowTranslated.m[7] = 20;
    rowTranslated.m[2] = 99;  // ignored by the row form
    // Rotation takes (1,0) to (0,1), then m[6] and m[7] add (10,20), giving (10,21).
    const Vector2D r = rowTranslated.TransformPointRowTranslation(Vector2D(1, 0));
    EXPECT_NEAR(r.x, 10.0f, 1e-5f);
    EXPECT_NEAR(r.y, 21.0f, 1e-5f);

    // this on the left: translation after rotation.
    const Vector2D p = (Matrix3::Translation(1, 1) * Matrix3::Rotation(90)).TransformPoint(Vector2D(1, 0));
    // (1,0) turns to (0,1), then moves by (1,1) to (1,2).
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 2.0f, 1e-6f);
    const Matrix3 doubled = 2.0f * Matrix3();
    EXPECT_EQ(doubled.m[0], 2.0f);
    EXPECT_EQ(doubled.m[1], 0.0f);
    EXPECT_EQ(doubled.m[8], 2.0f);
}

TEST(Matrix3, InverseLeavesOutputForSmallDeterminants) {
    struct Case {
        float scale;
        bool inverts;
    } cases[] = {{0.0004f, false}, {std::nextafter(0.0005f, 0.0f), false}, {0.0005f, true}, {-0.0005f, true}, {0, false}, {2, true}};
    for (const Case& c : cases) {
        Matrix3 m;
        // The rest is identity, so the determinant is the scale. Its magnitude meets the same
        // 0.0005 bound as the 4x4 Inverse, so -0.0005 still inverts.
        m.m[0] = c.scale;
        Matrix3 out = Matrix3::Translation(42, 42);
        const Matrix3 before = out;
        // Matrix3::Inverse takes the input first and the output second, the reverse of
        // Matrix4x4::Inverse. On a refused determinant it leaves the output unchanged instead of
        // copying the input.
        Matrix3::Inverse(m, out);
        if (c.inverts) {
            EXPECT_FLOAT_EQ(out.m[0] * c.scale, 1.0f) << c.scale;
        } else {
            EXPECT_EQ(out, before) << c.scale;
        }
    }
    const Matrix3 g = Matrix3::Translation(3, -4) * Matrix3::Rotation(33);
    Matrix3 inverse;
    Matrix3::Inverse(g, inverse);
    const Matrix3 product = g * inverse;
    for (int e = 0; e < 9; ++e) EXPECT_NEAR(product.m[e], Matrix3().m[e], 1e-6f) << e;
    Matrix3 self = g;
    // Using one matrix as both input and output gives the same result as separate ones.
    Matrix3::Inverse(self, self);  // in place
    EXPECT_EQ(self, inverse);
}
