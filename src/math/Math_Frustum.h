#pragma once
// A camera's view volume: the projection it was built from, six inward planes
// (top, bottom, near, far, right, left) and eight corners in the shared
// corner order of Math::BoundingVolume.

#include "math/Math_BoundingVolume.h"
#include "math/Math_FrustumPlane.h"
#include "math/Math_Matrix4x4.h"

namespace Math {

// Where a box lies against a view volume, as Frustum::ClassifyBox answers.
enum BoxClassification : int32_t {
    BOX_CROSSING = 0,  // some corners behind some plane
    BOX_OUTSIDE = 2,   // every corner behind one plane
    BOX_INSIDE = 3,
};

class Frustum {
public:
    enum PlaneIndex { Top = 0, Bottom, Near, Far, Right, Left };

    Matrix4x4 projection;
    FrustumPlane planes[6];
    Vector3D corners[8];

    // The view volume of a projection matrix in eye space (looking along -z).
    void Build(const Matrix4x4& projectionMatrix);
    // Moves planes and corners by a world matrix; the projection stays.
    void Transform(const Matrix4x4& world);
    // A BoxClassification.
    int32_t ClassifyBox(const BoundingVolume& volume) const;
    // ClassifyBox(volume) == BOX_OUTSIDE, each plane looked at only until a
    // corner not behind it turns up: the cheap form for culling.
    bool IsBoxOutside(const BoundingVolume& volume) const;
};

}  // namespace Math
