/*
 * Implements the 3D vector's length, an in-place normalisation that skips an exactly zero length,
 * and the cross product of two vectors.
 */
#include "math/Math_Vector3D.h"

#include <cmath>

namespace Math {

float Vector3D::Length() const { return std::sqrt(x * x + y * y + z * z); }

void Vector3D::Normalize() {
    const float length = Length();
    if (length == 0.0f) return;
    x /= length;
    y /= length;
    z /= length;
}

Vector3D CrossProduct(Vector3D u, Vector3D v) {
    return Vector3D(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
}

}  // namespace Math
