/*
 * Combines, normalises and converts quaternion rotations. FromAxisAngle builds a unit quaternion
 * from the half angle, operator*= chains rotations by the Hamilton product, and ToMatrix writes
 * the 4x4 rotation with no translation.
 */
#include "math/Math_Quaternion.h"

#include <cmath>

#include "math/Math_Matrix4x4.h"

namespace Math {

Quaternion& Quaternion::operator*=(const Quaternion& q) {
    // Both this quaternion's components and q are copied first, because w is overwritten before x,
    // y and z are computed and q may alias this.
    const float w0 = w, x0 = x, y0 = y, z0 = z;
    const Quaternion r = q;  // q may be this quaternion
    w = w0 * r.w - x0 * r.x - y0 * r.y - z0 * r.z;
    x = w0 * r.x + x0 * r.w + y0 * r.z - z0 * r.y;
    y = w0 * r.y - x0 * r.z + y0 * r.w + z0 * r.x;
    z = w0 * r.z + x0 * r.y - y0 * r.x + z0 * r.w;
    return *this;
}

void Quaternion::Normalize() {
    const float n = std::sqrt(w * w + x * x + y * y + z * z);
    if (n == 0.0f) return;
    const float k = 1.0f / n;
    w *= k;
    x *= k;
    y *= k;
    z *= k;
}

void Quaternion::ToMatrix(Matrix4x4& out) const {
    float* m = out.m;
    m[0] = 1.0f - 2.0f * (y * y + z * z);
    m[1] = 2.0f * (x * y - w * z);
    m[2] = 2.0f * (x * z + w * y);
    m[3] = 0.0f;
    m[4] = 2.0f * (x * y + w * z);
    m[5] = 1.0f - 2.0f * (x * x + z * z);
    m[6] = 2.0f * (y * z - w * x);
    m[7] = 0.0f;
    m[8] = 2.0f * (x * z - w * y);
    m[9] = 2.0f * (y * z + w * x);
    m[10] = 1.0f - 2.0f * (x * x + y * y);
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

Quaternion& Quaternion::FromAxisAngle(Vector3D& axis, float degrees) {
    w = 1.0f;
    x = y = z = 0.0f;
    // Half of the 0.017453292 degree factor, so h is half the angle: 180 degrees gives sin h near
    // 1 and w near 0.
    const float h = degrees * 0.008726646f;
    const float s = static_cast<float>(std::sin(static_cast<double>(h)));
    axis.Normalize();
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
    w = static_cast<float>(std::cos(static_cast<double>(h)));
    Normalize();
    return *this;
}

}  // namespace Math
