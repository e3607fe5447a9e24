#pragma once
// A rotation as a quaternion (w, x, y, z), w first; the identity is (1, 0, 0, 0).

#include "math/Math_Vector3D.h"

namespace Math {

class Matrix4x4;

class Quaternion {
public:
    float w, x, y, z;

    Quaternion() : w(1.0f), x(0.0f), y(0.0f), z(0.0f) {}
    Quaternion(float wValue, float xValue, float yValue, float zValue) : w(wValue), x(xValue), y(yValue), z(zValue) {}

    // The Hamilton product this x q, in place.
    Quaternion& operator*=(const Quaternion& q);
    bool operator==(const Quaternion& q) const { return w == q.w && x == q.x && y == q.y && z == q.z; }
    // Scales to unit length unless the length is exactly 0.
    void Normalize();
    // The rotation matrix of this quaternion, taken as a unit quaternion.
    void ToMatrix(Matrix4x4& out) const;
    // The rotation by degrees about axis. The axis argument itself is
    // normalised in place (a zero axis stays zero).
    Quaternion& FromAxisAngle(Vector3D& axis, float degrees);
};

}  // namespace Math
