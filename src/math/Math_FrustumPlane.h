#pragma once
// One face of a view volume or a box: the plane a x + b y + c z + d = 0 with
// its normal and a point on it.

#include "math/Math_Vector3D.h"

namespace Math {

class FrustumPlane {
public:
    Vector3D point;
    Vector3D normal;
    float a, b, c, d;

    FrustumPlane() : a(0.0f), b(0.0f), c(0.0f), d(0.0f) {}

    // Stores the coefficients, the normal (a, b, c) and a point on the plane
    // from the first coefficient outside (-0.0005, 0.0005), tried in the
    // order c, b, a; with none the point stays as it was.
    void Set(float aValue, float bValue, float cValue, float dValue);
    // The plane through p with normal n, n used as passed.
    void SetFromPointNormal(const Vector3D& p, const Vector3D& n);
};

}  // namespace Math
