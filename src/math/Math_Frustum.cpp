/*
 * Plane, point and frustum geometry for culling. FrustumPlane keeps both the plane equation and a
 * point with a normal; Build derives view-space corners and six unit planes from a column-major
 * projection matrix, Transform carries both into world space, and ClassifyBox and IsBoxOutside
 * test a box's eight corners against the planes.
 */
#include "math/Math_Frustum.h"

#include <cmath>

namespace Math {

namespace {
// Coefficients within 0.0005 of zero count as zero when choosing an axis point; if all three do,
// point keeps its earlier value.
bool IsUsable(float value) { return value <= -0.0005f || value >= 0.0005f; }
}  // namespace

void FrustumPlane::Set(float aValue, float bValue, float cValue, float dValue) {
    a = aValue;
    b = bValue;
    c = cValue;
    d = dValue;
    normal = Vector3D(a, b, c);
    if (IsUsable(c)) point = Vector3D(0.0f, 0.0f, -d / c);
    else if (IsUsable(b)) point = Vector3D(0.0f, -d / b, 0.0f);
    else if (IsUsable(a)) point = Vector3D(-d / a, 0.0f, 0.0f);
}

void FrustumPlane::SetFromPointNormal(const Vector3D& p, const Vector3D& n) {
    point = p;
    normal = n;
    a = n.x;
    b = n.y;
    c = n.z;
    // d makes a*x + b*y + c*z + d zero at p; the normal keeps the length it was given.
    d = -(p.x * n.x + p.y * n.y + p.z * n.z);
}

int32_t Vector3D::ClassifyToPlane(const FrustumPlane& plane) const {
    const Vector3D v = *this - plane.point;
    // A point within 0.05 of the plane's stored point, not of the plane itself, counts as on it
    // whatever its side.
    if (v.Length() < 0.05f) return PLANE_ON;
    const float s = plane.normal.x * v.x + plane.normal.y * v.y + plane.normal.z * v.z;
    if (s > 0.0f) return PLANE_FRONT;
    if (s < 0.0f) return PLANE_BEHIND;
    return PLANE_ON;
}

void Frustum::Build(const Matrix4x4& projectionMatrix) {
    projection = projectionMatrix;
    const float* m = projection.m;
    // For a standard perspective matrix with near 1 and far 3, m[10] is -2 and m[14] is -3, giving
    // farZ 3 and nearZ 1; k is then 3, so the far half-extents are three times the near ones.
    const float farZ = m[14] / (m[10] + 1.0f);
    const float nearZ = m[14] / (m[10] - 1.0f);
    const float hx = (m[8] + 1.0f) / m[0] * nearZ;
    const float hy = nearZ * (m[9] + 1.0f) / m[5];
    const float k = farZ / nearZ;
    const float fx = hx * k;
    const float fy = hy * k;
    corners[0] = Vector3D(hx, hy, -nearZ);
    corners[1] = Vector3D(-hx, hy, -nearZ);
    corners[2] = Vector3D(-fx, fy, -farZ);
    corners[3] = Vector3D(fx, fy, -farZ);
    corners[4] = Vector3D(hx, -hy, -nearZ);
    corners[5] = Vector3D(-hx, -hy, -nearZ);
    corners[6] = Vector3D(-fx, -fy, -farZ);
    corners[7] = Vector3D(fx, -fy, -farZ);

    // Row r of the column-major matrix is elements r, 4+r, 8+r and 12+r; each plane adds or
    // subtracts a row from the last, so its normal faces into the frustum.
    auto row = [m](int r) { return Vector4D(m[r], m[4 + r], m[8 + r], m[12 + r]); };
    const Vector4D r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vector4D coefficients[6] = {
        Vector4D(r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w),  // top
        Vector4D(r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w),  // bottom
        Vector4D(r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w),  // near
        Vector4D(r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w),  // far
        Vector4D(r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w),  // right
        Vector4D(r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w),  // left
    };
    for (int i = 0; i < 6; ++i) {
        const Vector4D& p = coefficients[i];
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        planes[i].Set(p.x / length, p.y / length, p.z / length, p.w / length);
    }
}

void Frustum::Transform(const Matrix4x4& world) {
    // The inverse transpose keeps planes correct under scaling. Planes and corners change in
    // place, so a second call builds on the first; Build resets them.
    Matrix4x4 t = world;
    t.Invert();
    t.Transpose();
    for (FrustumPlane& plane : planes) {
        const Vector4D v = t * Vector4D(plane.a, plane.b, plane.c, plane.d);
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        plane.Set(v.x / length, v.y / length, v.z / length, v.w / length);
    }
    for (Vector3D& corner : corners) Matrix4x4::TransformPoint(corner, world, corner);
}

namespace {
// The smallest float whose square root is at least 0.05: since the square
// root is correctly rounded and never decreases, Length() < 0.05 holds
// exactly when the squared length is below it.
float NearSquaredLimit() {
    float t = 0.0025f;
    while (std::sqrt(t) >= 0.05f) t = std::nextafter(t, 0.0f);
    while (std::sqrt(t) < 0.05f) t = std::nextafter(t, 1.0f);
    return t;
}
// Computed once during static initialisation.
const float NEAR_SQUARED = NearSquaredLimit();

// ClassifyToPlane(...) == PLANE_BEHIND without its square root, and with the distance
// to the plane's point looked at only for a corner on the back side.
bool IsBehind(const Vector3D& corner, const FrustumPlane& plane) {
    const Vector3D v = corner - plane.point;
    const float s = plane.normal.x * v.x + plane.normal.y * v.y + plane.normal.z * v.z;
    return s < 0.0f && !(v.x * v.x + v.y * v.y + v.z * v.z < NEAR_SQUARED);
}
}  // namespace

int32_t Frustum::ClassifyBox(const BoundingVolume& volume) const {
    int32_t result = BOX_INSIDE;
    for (const FrustumPlane& plane : planes) {
        int behind = 0;
        for (const Vector3D& corner : volume.corners)
            if (IsBehind(corner, plane)) ++behind;
        // A box is outside only when all its corners lie behind one single plane; a box past a
        // frustum corner, with corners behind different planes, reports crossing.
        if (behind == 8) return BOX_OUTSIDE;
        if (behind > 0) result = BOX_CROSSING;
    }
    return result;
}

// The same outside test as ClassifyBox, stopping at a plane's first corner that is not behind it.
bool Frustum::IsBoxOutside(const BoundingVolume& volume) const {
    for (const FrustumPlane& plane : planes) {
        bool allBehind = true;
        for (const Vector3D& corner : volume.corners) {
            if (!IsBehind(corner, plane)) {
                allBehind = false;
                break;
            }
        }
        if (allBehind) return true;
    }
    return false;
}

}  // namespace Math
