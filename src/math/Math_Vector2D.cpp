/*
 * Implements the out-of-line operations of the 2D vector: length, normalisation guarded by
 * ZeroTolerance, reflection, unit vectors from angles, circle classification, perpendicular
 * projection onto a line, and serialisation. Normalize, Reflect and Normalized each start from
 * Length. Save and Load use the same x-then-y order, so a value written with WriteVector2D reads
 * back with ReadVector2D.
 */
#include "math/Math_Vector2D.h"

#include <cmath>

namespace Math {

namespace {
// True when the length lies outside the open band (-0.0005, 0.0005). Length never returns a
// negative, so in practice this means length >= 0.0005.
bool IsUsableLength(float length) { return length <= -ZeroTolerance || length >= ZeroTolerance; }
}  // namespace

float Vector2D::Length() const { return std::sqrt(x * x + y * y); }

void Vector2D::Normalize() {
    const float length = Length();
    if (IsUsableLength(length)) {
        x /= length;
        y /= length;
    }
}

Vector2D Vector2D::Reflect(const Vector2D& normal) const {
    Vector2D u;
    const float length = Length();
    // u stays (0, 0) for a vector too short to normalise, so the result is then (0, 0) whatever
    // the normal is.
    if (IsUsableLength(length)) u = Vector2D(x / length, y / length);
    const float d = u.x * normal.x + u.y * normal.y;
    // Computes u - 2(u·n)n, which mirrors correctly only for a unit normal. For example, u = (0.6,
    // -0.8) and n = (0, 1) give d = -0.8 and the result (0.6, 0.8).
    return Vector2D(u.x - 2.0f * d * normal.x, u.y - 2.0f * d * normal.y);
}

Vector2D Vector2D::FromAngle(float degrees) {
    // The conversion to radians is done in double precision and only then narrowed to float.
    const float radians = static_cast<float>(static_cast<double>(degrees) * 3.141592653589793 / 180.0);
    float cx = static_cast<float>(std::cos(static_cast<double>(radians)));
    float sy = static_cast<float>(std::sin(static_cast<double>(radians)));
    // Worked case: 90 degrees gives a cosine of about -4.4e-8, which is below 0.0001, so cx
    // becomes 0 and the result is exactly (0, 1).
    if (std::fabs(cx) > 0.0f && std::fabs(cx) < 0.0001f) cx = 0.0f;
    if (std::fabs(sy) > 0.0f && std::fabs(sy) < 0.0001f) sy = 0.0f;
    return Vector2D(cx, sy);
}

int32_t Vector2D::ClassifyToCircle(const Vector2D& centre, float radius) const {
    const float dx = x - centre.x;
    const float dy = y - centre.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // The comparisons are exact, so only a distance exactly equal to radius gives 0. A point at
    // distance 5 from a circle of radius 4 gives 2.
    if (radius < distance) return 2;
    if (radius > distance) return 3;
    return 0;
}

float Vector2D::ProjectOnLine(const Vector2D& origin, const Vector2D& direction, Vector2D& foot) const {
    // l is the squared length of direction and divides below without a check, so direction must be
    // non-zero here.
    const float l = direction.x * direction.x + direction.y * direction.y;
    const float t = direction.x * (x - origin.x) + direction.y * (y - origin.y);
    // Example: origin (0, 0), direction (2, 0) and point (3, 4) give l = 4 and t = 6. The foot is
    // (3, 0) and the returned distance is 4.
    foot = Vector2D(origin.x + t * direction.x / l, origin.y + t * direction.y / l);
    const float dx = x - foot.x;
    const float dy = y - foot.y;
    return std::sqrt(dx * dx + dy * dy);
}

float Vector2D::ProjectOnLine2D(const Vector2D& origin, const Vector2D& direction, Vector2D& foot) const {
    const float l = direction.x * direction.x + direction.y * direction.y;
    // With a zero direction, foot keeps whatever the caller put in it, and the result is the
    // distance to that point.
    if (l != 0.0f) {
        const float t = direction.x * (x - origin.x) + direction.y * (y - origin.y);
        foot = Vector2D(origin.x + t * direction.x / l, origin.y + t * direction.y / l);
    }
    const float dx = x - foot.x;
    const float dy = y - foot.y;
    return std::sqrt(dx * dx + dy * dy);
}

void Vector2D::Save(Core::File& file) const {
    Core::WriteFloat(file, x);
    Core::WriteFloat(file, y);
}

void Vector2D::Load(Core::File& file) {
    Core::ReadFloat(file, x);
    Core::ReadFloat(file, y);
}

Vector2D Normalized(const Vector2D& a) {
    const float length = a.Length();
    // Unlike Normalize, only an exactly zero length is special-cased here; a length of 0.0001 is
    // still divided by.
    if (length == 0.0f) return Vector2D();
    return Vector2D(a.x / length, a.y / length);
}

Core::File& WriteVector2D(Core::File& file, const Vector2D& a) {
    a.Save(file);
    return file;
}

Core::File& ReadVector2D(Core::File& file, Vector2D& a) {
    a.Load(file);
    return file;
}

}  // namespace Math
