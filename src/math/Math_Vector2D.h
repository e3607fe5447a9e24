#pragma once
// The 2D point and vector of every subsystem: positions, velocities,
// directions, sizes. A plain record of two floats, copied by value.

#include "core/Core_File.h"

namespace Math {

class Circle2D;
class Line2D;

// The threshold below which lengths count as zero in normalisation.
constexpr float ZeroTolerance = 0.0005f;

class Vector2D {
public:
    float x, y;

    Vector2D() : x(0.0f), y(0.0f) {}
    Vector2D(float xValue, float yValue) : x(xValue), y(yValue) {}
    Vector2D(const Vector2D&) = default;
    Vector2D& operator=(const Vector2D&) = default;

    Vector2D operator+(const Vector2D& b) const { return Vector2D(x + b.x, y + b.y); }
    Vector2D operator-(const Vector2D& b) const { return Vector2D(x - b.x, y - b.y); }
    Vector2D operator-() const { return Vector2D(-x, -y); }
    Vector2D operator*(float s) const { return Vector2D(x * s, y * s); }
    Vector2D& operator+=(const Vector2D& b) {
        x += b.x;
        y += b.y;
        return *this;
    }
    Vector2D& operator-=(const Vector2D& b) {
        x -= b.x;
        y -= b.y;
        return *this;
    }
    // Exact comparison, no tolerance.
    bool operator==(const Vector2D& b) const { return x == b.x && y == b.y; }
    bool operator!=(const Vector2D& b) const { return x != b.x || y != b.y; }

    void SetZero() { x = y = 0.0f; }
    float Dot(const Vector2D& b) const { return x * b.x + y * b.y; }
    float Length() const;
    // Divides by the length unless it is within 0.0005 of zero; a shorter
    // vector is left as it is.
    void Normalize();
    // The unit direction of this vector mirrored about a unit normal; (0, 0)
    // for a vector shorter than 0.0005.
    Vector2D Reflect(const Vector2D& normal) const;
    // The unit vector at an angle in degrees; components below 0.0001 in
    // magnitude become exactly 0, so right angles give exact axes.
    static Vector2D FromAngle(float degrees);

    // 2 outside, 3 inside, 0 exactly on the circle.
    int32_t ClassifyToCircle(const Vector2D& centre, float radius) const;
    int32_t ClassifyToCircle(const Circle2D& circle) const;  // defined with Circle2D
    // The distance to the line through origin along direction (non-zero),
    // with the foot of the perpendicular.
    float ProjectOnLine(const Vector2D& origin, const Vector2D& direction, Vector2D& foot) const;
    // As ProjectOnLine, but a zero direction leaves foot as the caller set it.
    float ProjectOnLine2D(const Vector2D& origin, const Vector2D& direction, Vector2D& foot) const;
    float ProjectOnLine2D(const Line2D& line, Vector2D& foot) const;  // defined with Line2D

    // x then y, 4 bytes each.
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

inline float DotProduct(const Vector2D& a, const Vector2D& b) { return a.x * b.x + a.y * b.y; }
inline Vector2D operator*(float s, const Vector2D& a) { return Vector2D(a.x * s, a.y * s); }
// The divisor is not tested: callers pass a non-zero one.
inline Vector2D operator/(const Vector2D& a, float s) { return Vector2D(a.x / s, a.y / s); }
// a divided by its length, or (0, 0) when the length is exactly 0.
Vector2D Normalized(const Vector2D& a);
// target - tolerance <= value <= target + tolerance.
inline bool IsNear(float value, float target, float tolerance) {
    return target - tolerance <= value && value <= target + tolerance;
}

Core::File& WriteVector2D(Core::File& file, const Vector2D& a);
Core::File& ReadVector2D(Core::File& file, Vector2D& a);

}  // namespace Math
