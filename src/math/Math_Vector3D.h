#pragma once
// The 3D value records of the transform code: the 3D vector, the 4-vector
// (plane coefficients, products of a matrix and a 4-vector) and the
// homogeneous point.

#include <cstdint>

namespace Math {

class FrustumPlane;

// Where a point lies against a plane, as Vector3D::ClassifyToPlane answers.
enum PlaneSide : int32_t {
    PLANE_ON = 0,  // on the plane or within 0.05 of its stored point
    PLANE_FRONT = 8,
    PLANE_BEHIND = 9,
};

class Vector3D {
public:
    float x, y, z;

    Vector3D() : x(0.0f), y(0.0f), z(0.0f) {}
    Vector3D(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

    Vector3D operator+(const Vector3D& b) const { return Vector3D(x + b.x, y + b.y, z + b.z); }
    Vector3D operator-(const Vector3D& b) const { return Vector3D(x - b.x, y - b.y, z - b.z); }
    Vector3D operator*(float s) const { return Vector3D(x * s, y * s, z * s); }
    Vector3D& operator+=(const Vector3D& b) {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    bool operator==(const Vector3D& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const Vector3D& b) const { return !(*this == b); }

    float Length() const;
    // Divides by the length unless it is exactly 0.
    void Normalize();
    // A PlaneSide.
    int32_t ClassifyToPlane(const FrustumPlane& plane) const;
};

inline float DotProduct(const Vector3D& a, const Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3D CrossProduct(Vector3D u, Vector3D v);

class Vector4D {
public:
    float x, y, z, w;

    Vector4D() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    Vector4D(float a, float b, float c, float d) : x(a), y(b), z(c), w(d) {}

    void Set(float a, float b, float c, float d) {
        x = a;
        y = b;
        z = c;
        w = d;
    }
    float operator[](int index) const {
        switch (index) {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            default: return w;
        }
    }
    bool operator==(const Vector4D& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
};

// A 3D point with its homogeneous coordinate, 1 by default.
class Position3D : public Vector3D {
public:
    float w;

    Position3D() : Vector3D(), w(1.0f) {}
    Position3D(float xValue, float yValue, float zValue, float wValue = 1.0f)
        : Vector3D(xValue, yValue, zValue), w(wValue) {}
};

}  // namespace Math
