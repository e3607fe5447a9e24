#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/Math_Frustum.h"

using Math::BoundingVolume;
using Math::Frustum;
using Math::FrustumPlane;
using Math::Matrix4x4;
using Math::Vector3D;

namespace {

BoundingVolume Box(Vector3D lo, Vector3D hi) {
    BoundingVolume seed;
    for (Vector3D& c : seed.corners) c = lo;
    seed.corners[0] = hi;
    BoundingVolume box;
    BoundingVolume::Enclose(box, &seed, 1, 0.0f);
    return box;
}

Frustum ViewVolume() {
    Frustum f;
    f.Build(Matrix4x4::Perspective(90, 1, 1, 100));
    return f;
}

}  // namespace

TEST(FrustumPlane, SetTakesThePointFromTheFirstUsableCoefficient) {
    struct Case {
        float a, b, c, d;
        Vector3D point;
    } cases[] = {
        {0, 0, 2, -4, {0, 0, 2}},
        {0, 0, -0.0005f, 1, {0, 0, -1.0f / -0.0005f}},  // the threshold counts as usable
        {1, 2, 0.0004f, 4, {0, -2, 0}},
        {-2, 0.0004f, 0.0004f, 4, {2, 0, 0}},
        {0.0001f, 0.0001f, 0.0001f, 4, {7, 8, 9}},  // nothing usable: the previous point stays
    };
    for (const Case& c : cases) {
        FrustumPlane plane;
        plane.point = Vector3D(7, 8, 9);
        plane.Set(c.a, c.b, c.c, c.d);
        EXPECT_EQ(plane.point, c.point) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(plane.normal, Vector3D(c.a, c.b, c.c));
        EXPECT_EQ(plane.d, c.d);
    }
    FrustumPlane p;
    p.SetFromPointNormal(Vector3D(1, 2, 3), Vector3D(0, 2, 0));  // the normal is used as passed
    EXPECT_EQ(p.normal, Vector3D(0, 2, 0));
    EXPECT_EQ(p.d, -4.0f);
}

TEST(FrustumPlane, ClassifyToPlaneWithThePointRule) {
    FrustumPlane plane;
    plane.Set(0, 0, 1, 0);  // z = 0, point at the origin
    struct Case {
        Vector3D p;
        int32_t code;
    } cases[] = {
        {{0, 0, 0.04f}, 0},  // in front but within 0.05 of the stored point
        {{0, 0, -0.049f}, 0},
        {{0, 0, 0.06f}, 8},
        {{0, 0, -0.06f}, 9},
        {{5, 5, 0}, 0},      // exactly on the plane
        {{5, 5, 0.001f}, 8},  // far from the stored point, just in front
    };
    for (const Case& c : cases) EXPECT_EQ(c.p.ClassifyToPlane(plane), c.code) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST(Frustum, BuildFromPerspective) {
    const Frustum f = ViewVolume();
    EXPECT_EQ(f.projection, Matrix4x4::Perspective(90, 1, 1, 100));
    EXPECT_NEAR(f.corners[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(f.corners[0].y, 1.0f, 1e-5f);
    EXPECT_NEAR(f.corners[0].z, -1.0f, 1e-5f);
    EXPECT_NEAR(f.corners[3].x, 100.0f, 1e-3f);
    EXPECT_NEAR(f.corners[3].y, 100.0f, 1e-3f);
    EXPECT_NEAR(f.corners[3].z, -100.0f, 1e-3f);
    EXPECT_NEAR(f.corners[6].x, -100.0f, 1e-3f);
    EXPECT_NEAR(f.corners[6].y, -100.0f, 1e-3f);
    // Normals point inward and are unit length.
    const Vector3D inside(0, 0, -50);
    for (const FrustumPlane& plane : f.planes) {
        EXPECT_NEAR(plane.normal.Length(), 1.0f, 1e-6f);
        EXPECT_EQ(inside.ClassifyToPlane(plane), 8);
    }
    EXPECT_NEAR(f.planes[Frustum::Near].point.z, -1.0f, 1e-5f);
    EXPECT_NEAR(f.planes[Frustum::Far].point.z, -100.0f, 1e-3f);
}

TEST(Frustum, ClassifyBox) {
    const Frustum f = ViewVolume();
    struct Case {
        const char* what;
        BoundingVolume box;
        int32_t code;
    } cases[] = {
        {"around the view axis", Box({-1, -1, -50}, {1, 1, -10}), 3},
        {"left of the left plane", Box({-200, -1, -20}, {-150, 1, -10}), 2},
        {"behind the far plane", Box({-1, -1, -300}, {1, 1, -200}), 2},
        {"behind the eye", Box({-1, -1, 5}, {1, 1, 10}), 2},
        {"straddles the near plane", Box({-0.1f, -0.1f, -2}, {0.1f, 0.1f, 0.5f}), 0},
        {"straddles the right plane", Box({5, -1, -20}, {30, 1, -10}), 0},
        {"encloses the whole volume", Box({-500, -500, -500}, {500, 500, 500}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(f.ClassifyBox(c.box), c.code) << c.what;
}

TEST(Frustum, ClassifyBoxFollowsThePointRuleAtItsEdge) {
    // Corners behind a plane but within 0.05 of its point count as on it.
    // Against one plane (the others far away) a box is outside only when all
    // eight corners are behind; put one corner at distances around 0.05 from
    // the plane's point and compare with the per-corner rule.
    Frustum f = ViewVolume();
    FrustumPlane wall;
    wall.SetFromPointNormal(Vector3D(0.0f, 0.0f, 0.0f), Vector3D(0.0f, 0.0f, 1.0f));
    FrustumPlane open;
    open.SetFromPointNormal(Vector3D(0.0f, 0.0f, -1000.0f), Vector3D(0.0f, 0.0f, 1.0f));
    for (FrustumPlane& plane : f.planes) plane = open;
    f.planes[0] = wall;
    float d = 0.05f;
    for (int i = 0; i < 300; ++i) d = std::nextafter(d, 0.0f);
    for (int i = 0; i < 600; ++i, d = std::nextafter(d, 1.0f)) {
        BoundingVolume box = Box({-1, -1, -3}, {1, 1, -2});
        box.corners[0] = Vector3D(0.0f, 0.0f, -d);
        bool allBehind = true;
        for (const Vector3D& c : box.corners) allBehind = allBehind && c.ClassifyToPlane(wall) == 9;
        EXPECT_EQ(f.ClassifyBox(box), allBehind ? 2 : 0) << "corner at depth " << d;
    }
}

TEST(Frustum, IsBoxOutsideAnswersAsClassifyBoxDoes) {
    // The culling form stops at the first corner in front of a plane; it must
    // still call outside exactly the boxes ClassifyBox does, including a
    // rotated box whose corners lie on both sides of several planes.
    const Frustum f = ViewVolume();
    std::vector<BoundingVolume> boxes = {
        Box({-1, -1, -50}, {1, 1, -10}),       Box({-200, -1, -20}, {-150, 1, -10}),
        Box({-1, -1, -300}, {1, 1, -200}),     Box({-1, -1, 5}, {1, 1, 10}),
        Box({-0.1f, -0.1f, -2}, {0.1f, 0.1f, 0.5f}), Box({5, -1, -20}, {30, 1, -10}),
        Box({-500, -500, -500}, {500, 500, 500}),
    };
    for (int step = 0; step < 360; step += 15) {
        BoundingVolume turned = Box({-30, -2, -60}, {30, 2, -40});
        const Matrix4x4 turn = Matrix4x4::Translation(75, 0, 0) * Matrix4x4::RotationZ(static_cast<float>(step));
        Matrix4x4::TransformPoints(turned.corners, turn, turned.corners, 8);
        boxes.push_back(turned);
    }
    int outside = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const bool expected = f.ClassifyBox(boxes[i]) == Math::BOX_OUTSIDE;
        outside += expected ? 1 : 0;
        EXPECT_EQ(f.IsBoxOutside(boxes[i]), expected) << "box " << i;
    }
    EXPECT_GT(outside, 3);  // the table holds both answers
    EXPECT_LT(outside, static_cast<int>(boxes.size()) - 3);
}

TEST(Frustum, TransformMovesPlanesAndCorners) {
    Frustum f = ViewVolume();
    const BoundingVolume ahead = Box({-1, -1, -1030}, {1, 1, -1010});
    EXPECT_EQ(f.ClassifyBox(ahead), 2);
    f.Transform(Matrix4x4::Translation(0, 0, -1000));
    EXPECT_EQ(f.ClassifyBox(ahead), 3);
    EXPECT_EQ(f.ClassifyBox(Box({-1, -1, -50}, {1, 1, -10})), 2);
    EXPECT_NEAR(f.corners[0].z, -1001.0f, 1e-3f);
    EXPECT_EQ(f.projection, Matrix4x4::Perspective(90, 1, 1, 100));
}

TEST(BoundingVolume, EncloseWithMargins) {
    const BoundingVolume volumes[2] = {Box({0, 0, 0}, {1, 1, 1}), Box({3, 0, 0}, {4, 1, 1})};
    struct Case {
        float margin, lo, hi;
    } cases[] = {{0.5f, -0.5f, 4.5f}, {0.0f, 0.0f, 4.0f}, {-2.0f, 0.0f, 4.0f}};
    for (const Case& c : cases) {
        BoundingVolume out;
        BoundingVolume::Enclose(out, volumes, 2, c.margin);
        EXPECT_EQ(out.centre, Vector3D(2, 0.5f, 0.5f)) << c.margin;
        EXPECT_EQ(out.corners[0].x, c.hi) << c.margin;
        EXPECT_EQ(out.corners[6].x, c.lo) << c.margin;
        EXPECT_EQ(out.corners[0], Vector3D(c.hi, 1 + (c.hi - 4), 1 + (c.hi - 4)));
        EXPECT_EQ(out.corners[6], Vector3D(c.lo, c.lo, c.lo));
        // Every face normal points out of the box: the centre lies behind each.
        for (const FrustumPlane& plane : out.planes) EXPECT_EQ(out.centre.ClassifyToPlane(plane), 9) << c.margin;
    }
    BoundingVolume untouched = volumes[0];
    BoundingVolume::Enclose(untouched, nullptr, 0, 1.0f);
    EXPECT_EQ(untouched.corners[0], volumes[0].corners[0]);
}

TEST(BoundingVolume, FaceOrder) {
    const BoundingVolume box = Box({-1, -2, -3}, {1, 2, 3});
    const Vector3D outward[6] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        Vector3D n = box.planes[i].normal;
        n.Normalize();
        EXPECT_EQ(n, outward[i]) << i;
    }
}

TEST(BoundingVolume, MergeWithAndWithoutTheScratchList) {
    const BoundingVolume a = Box({-5, 0, 0}, {5, 1, 1});
    const BoundingVolume b = Box({20, 0, 0}, {30, 1, 1});
    for (bool scratch : {false, true}) {
        if (scratch) Math::CreateBoundingScratch();
        BoundingVolume out = a;
        BoundingVolume::Merge(out, out, b, 0.0f);  // the result may replace an input
        EXPECT_EQ(out.corners[6].x, -5.0f);
        EXPECT_EQ(out.corners[0].x, 30.0f);
        EXPECT_EQ(out.centre.x, 12.5f);
        if (scratch) Math::FreeBoundingScratch();
    }
}
