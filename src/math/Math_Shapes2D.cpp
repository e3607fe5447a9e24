/*
 * Finds where 2D segments, circles, rays and lines meet, returning a SHAPE_ code with any found
 * points in the out arguments. Straight pairs solve for parameters along their direction vectors
 * using 2D cross products. Pairs involving a circle solve the CircleQuadratic and keep the roots
 * the shape's range allows: 0 to 1 for a segment, 0 and up for a ray, any value for a line.
 * Collinear pairs use AxisParameter to place end points along one direction. Out arguments are
 * written only on the paths that find them.
 */
#include "math/Math_Shapes2D.h"

#include <algorithm>
#include <cmath>

#include "core/Core_File.h"

namespace Math {

namespace {

// Bound for near-zero cross products, discriminants and dot products; two directions whose cross
// product lies within it count as parallel.
constexpr float kEpsilon = 0.0005f;

// The z of the 3D cross product: 0 for parallel vectors and positive when v turns
// counter-clockwise from u, e.g. (1, 0) x (0, 1) = 1.
float Cross(const Vector2D& u, const Vector2D& v) { return u.x * v.y - u.y * v.x; }

bool Within(float t) { return t >= 0.0f && t <= 1.0f; }  // NaN is never within

bool IsNearZero(float value) { return value >= -kEpsilon && value <= kEpsilon; }

// The parameter of p - origin along a direction, on the axis where the
// direction is not near zero.
float AxisParameter(const Vector2D& offset, const Vector2D& direction) {
    // Meaningful only for offsets on the direction's line. Example: offset (0, 3) with direction
    // (0, 2) has x near zero, so the result is 3 / 2 = 1.5.
    return IsNearZero(direction.x) ? offset.y / direction.y : offset.x / direction.x;
}

// Collinear directions point the same way (1), opposite ways (-1) or, for a
// zero direction, neither (0). The sign of the dot product decides: a
// truncated or exact comparison with 1 misses every pair whose lengths do
// not multiply to exactly 1.
int Direction(const Vector2D& u, const Vector2D& v) {
    float dot = u.Dot(v);
    return dot > 0.0f ? 1 : dot < 0.0f ? -1 : 0;
}

// acos of a cosine that rounding may have pushed just past +-1.
float AngleFromCosine(float cosine) {
    if (cosine > 1.0f) cosine = 1.0f;
    if (cosine < -1.0f) cosine = -1.0f;
    return static_cast<float>(std::acos(static_cast<double>(cosine)));
}

struct Quadratic {
    float a, b, disc;
};

// |d|^2 t^2 + 2 d.(p - c) t + |p - c|^2 - r^2 = 0 for the points p + t d on
// the circle.
Quadratic CircleQuadratic(const Vector2D& p, const Vector2D& d, const Circle2D& circle) {
    // Example: p (-2, 0), d (4, 0) and a unit circle at the origin give a = 16, b = -16, k = 3 and
    // disc = 64, so t = (16 -+ 8) / 32 = 0.25 and 0.75, the points (-1, 0) and (1, 0).
    Vector2D f = p - circle.center;
    float a = d.Dot(d);
    float b = 2.0f * d.Dot(f);
    float k = f.Dot(f) - circle.radius * circle.radius;
    float disc = b * b - 4.0f * a * k;
    return {a, b, disc};
}

}  // namespace

// ---------------------------------------------------------------------------
// Segment

int32_t LineSegment2D::IntersectLineSegment(const LineSegment2D& other, Vector2D& point,
                                            LineSegment2D& overlap) const {
    const Vector2D& p1 = A;
    const Vector2D& p2 = B;
    const Vector2D& q1 = other.A;
    const Vector2D& q2 = other.B;
    Vector2D d = p2 - p1;
    Vector2D e = q2 - q1;
    Vector2D w = q1 - p1;

    // Solves p1 + t d = q1 + s e with t = (w x e) / (d x e) and s = (w x d) / (d x e). Example:
    // (0, 0)-(2, 2) against (0, 2)-(2, 0) gives den -8, t = s = 0.5 and the point (1, 1).
    float den = Cross(d, e);
    if (den > kEpsilon || den < -kEpsilon) {
        float t = Cross(w, e) / den;
        if (!Within(t)) return SHAPE_NONE;
        float s = Cross(w, d) / den;
        if (!Within(s)) return SHAPE_NONE;
        point = p1 + d * t;
        return SHAPE_ONE_POINT;
    }

    // c is w x d, q1's offset from this segment's line times |d|; a value within [-1, 1] counts
    // the pair as lying on one line.
    float c = w.x * d.y - w.y * d.x;
    if (c < -1.0f || c > 1.0f) return SHAPE_PARALLEL;

    const int direction = Direction(d, e);
    // The shorter segment's end points are placed along the longer one; both in [0, 1] means the
    // shorter lies wholly inside it.
    if (e.Length() < d.Length()) {
        bool inP = Within(AxisParameter(q1 - p1, d));
        bool inQ = Within(AxisParameter(q2 - p1, d));
        if (inP && inQ) {
            overlap = LineSegment2D(q1, q2);
            return SHAPE_OVERLAP;
        }
        if (!inP && !inQ) return SHAPE_COLLINEAR_APART;
        if (direction == 0) return SHAPE_COLLINEAR_APART;
        // With one end inside, the overlap runs from that end to the longer segment's end on its
        // side, picked by whether the two segments point the same way.
        if (inP)
            overlap = LineSegment2D(q1, direction < 0 ? p1 : p2);
        else
            overlap = LineSegment2D(q2, direction < 0 ? p2 : p1);
        return SHAPE_OVERLAP;
    }

    bool inP = Within(AxisParameter(p1 - q1, e));
    bool inQ = Within(AxisParameter(p2 - q1, e));
    if (inP && inQ) {
        overlap = LineSegment2D(p1, p2);
        return SHAPE_OVERLAP;
    }
    if (!inP && !inQ) return SHAPE_COLLINEAR_APART;
    if (direction == 0) return SHAPE_COLLINEAR_APART;
    // Example: p (0, 0)-(4, 0) and q (1, 0)-(6, 0). e is longer, p1 sits at -0.2 and p2 at 0.6
    // along it, and the directions agree, so the overlap is (4, 0)-(1, 0).
    if (inP)
        overlap = LineSegment2D(p1, direction < 0 ? q1 : q2);
    else
        overlap = LineSegment2D(p2, direction < 0 ? q2 : q1);
    return SHAPE_OVERLAP;
}

int32_t LineSegment2D::TestIntersection(const LineSegment2D& other) const {
    const Vector2D& p1 = A;
    const Vector2D& q1 = other.A;
    Vector2D d = B - p1;
    Vector2D e = other.B - q1;
    Vector2D w = q1 - p1;

    float den = Cross(d, e);
    if (den > kEpsilon || den < -kEpsilon) {
        if (!Within(Cross(w, e) / den)) return SHAPE_NONE;
        if (!Within(Cross(w, d) / den)) return SHAPE_NONE;
        return SHAPE_ONE_POINT;
    }

    float c = w.x * d.y - w.y * d.x;
    // Here only an exactly zero c counts as collinear.
    if (c != 0.0f) return SHAPE_PARALLEL;

    bool inP, inQ;
    if (e.Length() < d.Length()) {
        inP = Within(AxisParameter(q1 - p1, d));
        inQ = Within(AxisParameter(other.B - p1, d));
    } else {
        inP = Within(AxisParameter(p1 - q1, e));
        inQ = Within(AxisParameter(B - q1, e));
    }
    if (inP && inQ) return SHAPE_OVERLAP;
    if (inP || inQ) return Direction(d, e) != 0 ? SHAPE_OVERLAP : SHAPE_COLLINEAR_APART;
    return SHAPE_COLLINEAR_APART;
}

int32_t LineSegment2D::IntersectCircle(const Circle2D& circle, Vector2D& first, Vector2D& second) const {
    Vector2D d = B - A;
    Quadratic q = CircleQuadratic(A, d, circle);
    if (q.disc < 0.0f) return SHAPE_NONE;
    // Only an exact zero counts as a touch here; IsTangent accepts anything within 0.0005.
    if (q.disc == 0.0f) {
        float t = -q.b / (2.0f * q.a);
        if (!Within(t)) return SHAPE_NONE;
        first = A + d * t;
        return SHAPE_TANGENT;
    }
    if (!(q.disc > 0.0f)) return SHAPE_NONE;  // not a number

    float s = std::sqrt(q.disc);
    float t1 = (-q.b - s) / (2.0f * q.a);
    float t2 = (-q.b + s) / (2.0f * q.a);
    // a = |d|^2 is positive, so t1 <= t2 and first is the crossing nearer A. Example: a segment
    // from the centre of a unit circle at (0, 0) to (2, 0) gives t1 = -0.5 and t2 = 0.5, so first
    // is (1, 0) and there is one crossing.
    if (Within(t1)) {
        first = A + d * t1;
        if (Within(t2)) {
            second = A + d * t2;
            return SHAPE_TWO_CROSSINGS;
        }
        return SHAPE_ONE_CROSSING;
    }
    if (Within(t2)) {
        first = A + d * t2;
        return SHAPE_ONE_CROSSING;
    }
    return SHAPE_NONE;
}

bool LineSegment2D::IsTangent(const Circle2D& circle, Vector2D& point) const {
    Vector2D d = B - A;
    Quadratic q = CircleQuadratic(A, d, circle);
    // -b / 2a minimises the quadratic, so the point is the closest approach of the segment's line
    // to the centre.
    if (!IsNearZero(q.disc)) return false;
    float t = -q.b / (2.0f * q.a);
    if (!Within(t)) return false;
    point = A + d * t;
    return true;
}

int32_t LineSegment2D::IntersectRay(const Ray2D& ray, Vector2D& point, LineSegment2D& overlap) const {
    const Vector2D& o = ray.origin;
    const Vector2D& v = ray.direction;
    Vector2D d = B - A;
    Vector2D w = o - A;

    float den = Cross(d, v);
    // Solves A + t d = o + u v: t = (w x v) / den places the point on the segment and u = (w x d)
    // / den places it on the ray, which needs only u >= 0 (the negated test also rejects NaN).
    if (den > kEpsilon || den < -kEpsilon) {
        float u = Cross(w, d) / den;
        float t = Cross(w, v) / den;
        if (!(u >= 0.0f) || !Within(t)) return SHAPE_NONE;
        point = A + d * t;
        return SHAPE_ONE_POINT;
    }

    if (d.y * w.x - d.x * w.y != 0.0f) return SHAPE_PARALLEL;

    // l and m are A and B as parameters along the ray, with positive values ahead of the origin.
    // Example: a ray from (0, 0) along (1, 0) and the segment (2, 0)-(-1, 0) give l = 2 and m =
    // -1, so the overlap is (2, 0)-(0, 0).
    float l = AxisParameter(A - o, v);
    float m = AxisParameter(B - o, v);
    if (l > 0.0f && m >= 0.0f) {
        overlap = LineSegment2D(A, B);
        return SHAPE_OVERLAP;
    }
    if (l > 0.0f && m < 0.0f) {
        overlap = LineSegment2D(A, o);
        return SHAPE_OVERLAP;
    }
    if (l <= 0.0f && m > 0.0f) {
        overlap = LineSegment2D(B, o);
        return SHAPE_OVERLAP;
    }
    if (l == 0.0f) {
        point = A;
        return SHAPE_ONE_POINT;
    }
    if (m == 0.0f && l < 0.0f) {
        point = B;
        return SHAPE_ONE_POINT;
    }
    return SHAPE_COLLINEAR_APART;
}

int32_t LineSegment2D::IntersectLine(const Line2D& line, Vector2D& point) const {
    const Vector2D& q = line.point;
    const Vector2D& v = line.direction;
    Vector2D d = B - A;
    Vector2D w = q - A;

    float den = Cross(d, v);
    // A line has no range, so a near-parallel pair needs only the exact on-line test to choose
    // OVERLAP.
    if (IsNearZero(den)) return d.y * w.x - d.x * w.y == 0.0f ? SHAPE_OVERLAP : SHAPE_PARALLEL;
    float t = Cross(w, v) / den;
    if (!Within(t)) return SHAPE_NONE;
    point = A + d * t;
    return SHAPE_ONE_POINT;
}

bool LineSegment2D::IsPerpendicular(const LineSegment2D& other) const {
    return IsNearZero((B - A).Dot(other.B - other.A));
}

bool LineSegment2D::IsParallel(const LineSegment2D& other) const {
    return IsNearZero(Cross(B - A, other.B - other.A));
}

bool LineSegment2D::IsAligned(const LineSegment2D& other) const {
    return IsParallel(other) && Cross(other.A - A, B - A) == 0.0f;
}

float LineSegment2D::GetAngleBetween(const LineSegment2D& other) const {
    Vector2D u = B - A;
    Vector2D v = other.B - other.A;
    u.Normalize();
    v.Normalize();
    // acos of the clamped cosine gives radians from 0 to pi, so segments pointing opposite ways
    // give pi.
    return AngleFromCosine(u.Dot(v) / (u.Length() * v.Length()));
}

void LineSegment2D::Save(Core::File& file) const {
    A.Save(file);
    B.Save(file);
}

void LineSegment2D::Load(Core::File& file) {
    A.Load(file);
    B.Load(file);
}

// ---------------------------------------------------------------------------
// Circle

int32_t Circle2D::IntersectCircle(const Circle2D& other, Vector2D& first, Vector2D& second) const {
    const Vector2D& c1 = center;
    const Vector2D& c2 = other.center;
    const float r1 = radius;
    const float r2 = other.radius;

    Vector2D g = c2 - c1;
    float d2 = g.Dot(g);
    float d = std::sqrt(d2);

    // These tests are strict: circles touching from inside pass both and reach the exact touch
    // test below.
    if (r2 + d < r1) return SHAPE_OTHER_INSIDE;
    if (d + r1 < r2) return SHAPE_INSIDE;
    // Equal centres with unequal radii are caught by the two tests above, so only distinct centres
    // reach the division by 2d.
    if (c1 == c2 && r1 == r2) return SHAPE_OVERLAP;

    float a = (d2 + r1 * r1 - r2 * r2) / (2.0f * d);
    Vector2D u = g;
    u.Normalize();

    float inner = (r1 - r2) * (r1 - r2);
    float outer = (r1 + r2) * (r1 + r2);
    // A touch needs the squared distances to match exactly. Example: c1 (0, 0) with r 3 and c2 (5,
    // 0) with r 2 give d2 = 25 = outer and a = 3, so they touch outside at (3, 0).
    if (d2 == inner) {
        first = c1 + u * a;
        return SHAPE_TOUCH_INSIDE;
    }
    if (d2 > outer) return SHAPE_APART;
    if (d2 == outer) {
        first = c1 + u * a;
        return SHAPE_TOUCH_OUTSIDE;
    }

    // h is the half chord from Pythagoras. Example: centres (0, 0) and (8, 0) with radii 5 give a
    // = 4 and h = 3, so the crossings are (4, 3) and (4, -3).
    float h = std::sqrt(r1 * r1 - a * a);
    Vector2D n(-g.y, g.x);
    n.Normalize();
    Vector2D m = c1 + u * a;
    first = m + n * h;
    second = m - n * h;
    return SHAPE_TWO_CROSSINGS;
}

int32_t Vector2D::ClassifyToCircle(const Circle2D& circle) const {
    return ClassifyToCircle(circle.center, circle.radius);
}

float Vector2D::ProjectOnLine2D(const Line2D& line, Vector2D& foot) const {
    return ProjectOnLine2D(line.point, line.direction, foot);
}

int32_t Circle2D::IntersectLineSegment(const LineSegment2D& segment, Vector2D& first, Vector2D& second) const {
    return segment.IntersectCircle(*this, first, second);
}

void Circle2D::Save(Core::File& file) const {
    center.Save(file);
    Core::WriteFloat(file, radius);
}

void Circle2D::Load(Core::File& file) {
    center.Load(file);
    Core::ReadFloat(file, radius);
}

// ---------------------------------------------------------------------------
// Ray

int32_t Ray2D::IntersectRay(const Ray2D& other, Vector2D& point, LineSegment2D& segment, Ray2D& ray) const {
    const Vector2D& o1 = origin;
    const Vector2D& d1 = direction;
    const Vector2D& o2 = other.origin;
    const Vector2D& d2 = other.direction;
    Vector2D w = o2 - o1;

    float den = Cross(d1, d2);
    if (den > kEpsilon || den < -kEpsilon) {
        float t1 = Cross(w, d2) / den;
        float t2 = Cross(w, d1) / den;
        if (!(t1 >= 0.0f) || !(t2 >= 0.0f)) return SHAPE_NONE;
        point = o1 + d1 * t1;
        return SHAPE_ONE_POINT;
    }

    if (w.x * d1.y - w.y * d1.x != 0.0f) return SHAPE_PARALLEL;

    float l = AxisParameter(o1 - o2, d2);
    float m = AxisParameter(o2 - o1, d1);
    const bool sameWay = Direction(d1, d2) > 0;
    // o1 lies ahead on ray 2. If the rays point the same way, this ray is the shared part; if they
    // point opposite ways, they face each other and share the span between their origins.
    if (l > 0.0f) {
        if (sameWay) {
            ray = *this;
            return SHAPE_RAYS_SAME_WAY;
        }
        segment = LineSegment2D(o1, o2);
        return SHAPE_RAYS_FACING;
    }
    if (l <= 0.0f && m > 0.0f) {
        if (sameWay) {
            ray = other;
            return SHAPE_RAYS_SAME_WAY;
        }
        segment = LineSegment2D(o1, o2);
        return SHAPE_RAYS_FACING;
    }
    if (l == 0.0f) {
        point = o1;
        return SHAPE_ONE_POINT;
    }
    if (m == 0.0f && l < 0.0f) {
        point = o2;
        return SHAPE_ONE_POINT;
    }
    return SHAPE_COLLINEAR_APART;
}

int32_t Ray2D::IntersectCircle(const Circle2D& circle, Vector2D& first, Vector2D& second) const {
    Quadratic q = CircleQuadratic(origin, direction, circle);
    if (q.disc < 0.0f) return SHAPE_NONE;
    if (q.disc > 0.0f) {
        float s = std::sqrt(q.disc);
        float t1 = (-q.b - s) / (2.0f * q.a);
        float t2 = (-q.b + s) / (2.0f * q.a);
        // t1 <= t2, so an origin inside the circle gives t1 < 0 and only the exit point.
        if (t1 >= 0.0f) {
            first = origin + direction * t1;
            if (t2 >= 0.0f) {
                second = origin + direction * t2;
                return SHAPE_TWO_CROSSINGS;
            }
            return SHAPE_ONE_CROSSING;
        }
        if (t2 >= 0.0f) {
            first = origin + direction * t2;
            return SHAPE_ONE_CROSSING;
        }
        return SHAPE_NONE;
    }
    if (q.disc != 0.0f) return SHAPE_NONE;  // not a number
    // An exactly zero discriminant is reported here as SHAPE_ONE_CROSSING, with the touch point in
    // first.
    float t = -q.b / (2.0f * q.a);
    if (!(t >= 0.0f)) return SHAPE_NONE;
    first = origin + direction * t;
    return SHAPE_ONE_CROSSING;
}

bool Ray2D::IsTangent(const Circle2D& circle, Vector2D& point) const {
    Quadratic q = CircleQuadratic(origin, direction, circle);
    if (!IsNearZero(q.disc)) return false;
    float t = -q.b / (2.0f * q.a);
    if (!(t >= 0.0f)) return false;
    point = origin + direction * t;
    return true;
}

float Ray2D::GetAngleBetween(const Vector2D& otherDirection) const {
    Vector2D u = Normalized(direction);
    Vector2D w = Normalized(otherDirection);
    // Normalized copies leave direction unchanged; the acos result is scaled by 57.29578, the
    // reciprocal of 0.017453292.
    return AngleFromCosine(u.Dot(w) / (u.Length() * w.Length())) * 57.29578f;
}

// ---------------------------------------------------------------------------
// Line

int32_t Line2D::IntersectLine(const Line2D& other, Vector2D& at) const {
    const Vector2D& d1 = direction;
    const Vector2D& d2 = other.direction;
    Vector2D w = other.point - point;

    float den = Cross(d1, d2);
    if (IsNearZero(den)) return d1.y * w.x - d1.x * w.y == 0.0f ? SHAPE_OVERLAP : SHAPE_PARALLEL;
    // No range test on a line. Example: line (0, 0) along (1, 0) and other (2, -1) along (0, 1)
    // give den 1 and t = 2, so at is (2, 0).
    float t = Cross(w, d2) / den;
    at = point + d1 * t;
    return SHAPE_ONE_POINT;
}

int32_t Line2D::IntersectRay(const Ray2D& ray, Vector2D& at) const {
    const Vector2D& d1 = direction;
    const Vector2D& d2 = ray.direction;
    Vector2D w = ray.origin - point;

    float den = Cross(d1, d2);
    if (IsNearZero(den)) return d1.y * w.x - d1.x * w.y == 0.0f ? SHAPE_OVERLAP : SHAPE_PARALLEL;
    float u = Cross(w, d1) / den;
    if (!(u >= 0.0f)) return SHAPE_NONE;
    at = ray.origin + d2 * u;
    return SHAPE_ONE_POINT;
}

int32_t Line2D::IntersectCircle(const Circle2D& circle, Vector2D& first, Vector2D& second) const {
    Quadratic q = CircleQuadratic(point, direction, circle);
    if (q.disc < 0.0f) return SHAPE_NONE;
    if (q.disc > 0.0f) {
        float s = std::sqrt(q.disc);
        first = point + direction * ((-q.b - s) / (2.0f * q.a));
        second = point + direction * ((-q.b + s) / (2.0f * q.a));
        return SHAPE_ONE_POINT;
    }
    if (q.disc != 0.0f) return SHAPE_NONE;  // not a number
    first = point + direction * (-q.b / (2.0f * q.a));
    return SHAPE_TANGENT;
}

bool Line2D::IsTangent(const Circle2D& circle, Vector2D& at) const {
    Quadratic q = CircleQuadratic(point, direction, circle);
    if (!IsNearZero(q.disc)) return false;
    at = point + direction * (-q.b / (2.0f * q.a));
    return true;
}

}  // namespace Math
