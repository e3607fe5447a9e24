#pragma once
// The 2D shapes of the collision geometry: segment, circle, ray and line.
// Each test classifies one shape against another with the fixed codes below
// (the collision code and scripts read them) and writes where they meet.
// The tests are plain single-precision arithmetic on stack values.

#include <cstdint>

#include "math/Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace Core {
class File;
}

namespace Math {

// Classification codes; what each means depends on the test.
enum ShapeCode : int32_t {
    SHAPE_ONE_POINT = 0,        // one intersection point (two for line against circle)
    SHAPE_NONE = 1,             // no intersection
    SHAPE_APART = 2,            // circles apart
    SHAPE_INSIDE = 3,           // this circle inside the other
    SHAPE_TANGENT = 13,         // touching at one point
    SHAPE_ONE_CROSSING = 14,
    SHAPE_TWO_CROSSINGS = 15,
    SHAPE_OVERLAP = 19,         // collinear and overlapping, coincident, or lying on a line
    SHAPE_PARALLEL = 20,        // parallel and apart
    SHAPE_COLLINEAR_APART = 21,
    SHAPE_RAYS_FACING = 22,     // collinear rays facing each other: overlap is a segment
    SHAPE_RAYS_SAME_WAY = 23,   // collinear rays pointing the same way: overlap is a ray
    SHAPE_OTHER_INSIDE = 26,    // the other circle inside this one
    SHAPE_TOUCH_INSIDE = 27,
    SHAPE_TOUCH_OUTSIDE = 28,
};

class Circle2D;
class Ray2D;
class Line2D;

// A segment from A to B.
class LineSegment2D {
public:
    LineSegment2D() = default;
    LineSegment2D(const Vector2D& a, const Vector2D& b) : A(a), B(b) {}
    LineSegment2D(const LineSegment2D& other) = default;
    LineSegment2D& operator=(const LineSegment2D& other) = default;
    virtual ~LineSegment2D() = default;

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);

    // 0 (point), 1, 19 (overlap), 20 or 21.
    int32_t IntersectLineSegment(const LineSegment2D& other, Vector2D& point, LineSegment2D& overlap) const;
    // The same classification without outputs; a parallel pair counts as
    // collinear only when exactly so.
    int32_t TestIntersection(const LineSegment2D& other) const;
    // 1, 13 (first), 14 (first) or 15 (first and second).
    int32_t IntersectCircle(const Circle2D& circle, Vector2D& first, Vector2D& second) const;
    bool IsTangent(const Circle2D& circle, Vector2D& point) const;
    // 0 (point), 1, 19 (overlap), 20 or 21.
    int32_t IntersectRay(const Ray2D& ray, Vector2D& point, LineSegment2D& overlap) const;
    // 0 (point), 1, 19 (the segment lies on the line) or 20.
    int32_t IntersectLine(const Line2D& line, Vector2D& point) const;
    bool IsPerpendicular(const LineSegment2D& other) const;
    bool IsParallel(const LineSegment2D& other) const;
    bool IsAligned(const LineSegment2D& other) const;
    // Radians, 0 to pi.
    float GetAngleBetween(const LineSegment2D& other) const;

    void Save(Core::File& file) const;
    void Load(Core::File& file);

    // Pushes a new script object that owns a copy of the segment.
    static int PushCopyToLua(lua_State* state, const LineSegment2D& segment);

    // Script bindings: the first argument at stack index 1.
    int GetPointA(lua_State* state);
    int SetPointA(lua_State* state);
    int GetPointB(lua_State* state);
    int SetPointB(lua_State* state);
    int ClassifyToLineSegment(lua_State* state);
    int Perpendicular(lua_State* state);
    int Parallel(lua_State* state);
    int Alligned(lua_State* state);
    int AngleBetween(lua_State* state);
    int ClassifyToCircle(lua_State* state);
    int Tangent(lua_State* state);
    int ClassifyToRay(lua_State* state);
    int ClassifyToLine(lua_State* state);

    Vector2D A;
    Vector2D B;
};

class Circle2D {
public:
    Circle2D() = default;
    Circle2D(const Vector2D& c, float r) : center(c), radius(r) {}
    Circle2D(const Circle2D& other) = default;
    Circle2D& operator=(const Circle2D& other) = default;
    virtual ~Circle2D() = default;

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);

    // 2, 3, 15 (two points), 19, 26, 27 (first) or 28 (first).
    int32_t IntersectCircle(const Circle2D& other, Vector2D& first, Vector2D& second) const;
    // The segment's test against this circle.
    int32_t IntersectLineSegment(const LineSegment2D& segment, Vector2D& first, Vector2D& second) const;

    void Save(Core::File& file) const;
    void Load(Core::File& file);

    static int PushCopyToLua(lua_State* state, const Circle2D& circle);

    // Script bindings: the first argument at stack index 1.
    int GetCenter(lua_State* state);
    int SetCenter(lua_State* state);
    int GetRadius(lua_State* state);
    int SetRadius(lua_State* state);
    int ClassifyToCircle(lua_State* state);
    int ClassifyToLineSegment(lua_State* state);

    Vector2D center;
    float radius = 1.0f;
};

// A half-line from an origin; the direction need not have unit length.
class Ray2D {
public:
    Ray2D() = default;
    Ray2D(const Vector2D& o, const Vector2D& d) : origin(o), direction(d) {}
    Ray2D(const Ray2D& other) = default;
    Ray2D& operator=(const Ray2D& other) = default;
    virtual ~Ray2D() = default;

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);

    // 0 (point), 1, 20, 21, 22 (segment between the origins) or 23 (ray).
    int32_t IntersectRay(const Ray2D& other, Vector2D& point, LineSegment2D& segment, Ray2D& ray) const;
    // 1, 14 (first) or 15 (first and second); a touching ray gives 14.
    int32_t IntersectCircle(const Circle2D& circle, Vector2D& first, Vector2D& second) const;
    bool IsTangent(const Circle2D& circle, Vector2D& point) const;
    // Degrees, 0 to 180, between this direction and another.
    float GetAngleBetween(const Vector2D& otherDirection) const;
    float GetAngleBetween(const Ray2D& other) const { return GetAngleBetween(other.direction); }

    static int PushCopyToLua(lua_State* state, const Ray2D& ray);

    // Script bindings: the first argument at stack index 1.
    int GetOrigin(lua_State* state);
    int SetOrigin(lua_State* state);
    int GetDirection(lua_State* state);
    int SetDirection(lua_State* state);
    int ClassifyToRay(lua_State* state);
    int Perpendicular(lua_State* state);
    int Parallel(lua_State* state);
    int AngleBetween(lua_State* state);
    int ClassifyToCircle(lua_State* state);
    int Tangent(lua_State* state);
    int ClassifyToLineSegment(lua_State* state);
    int ClassifyToLine(lua_State* state);

    Vector2D origin;
    Vector2D direction;
};

// An infinite line through a point.
class Line2D {
public:
    Line2D() = default;
    Line2D(const Vector2D& p, const Vector2D& d) : point(p), direction(d) {}
    Line2D(const Line2D& other) = default;
    Line2D& operator=(const Line2D& other) = default;
    virtual ~Line2D() = default;

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);

    // 0 (point), 19 (the same line) or 20.
    int32_t IntersectLine(const Line2D& other, Vector2D& at) const;
    // 0 (point), 1, 19 (the ray lies on the line) or 20.
    int32_t IntersectRay(const Ray2D& ray, Vector2D& at) const;
    // 0 (two points), 1 or 13 (first).
    int32_t IntersectCircle(const Circle2D& circle, Vector2D& first, Vector2D& second) const;
    bool IsTangent(const Circle2D& circle, Vector2D& at) const;

    static int PushCopyToLua(lua_State* state, const Line2D& line);

    // Script bindings: the first argument at stack index 1.
    int GetPoint(lua_State* state);
    int SetPoint(lua_State* state);
    int GetDirection(lua_State* state);
    int SetDirection(lua_State* state);
    int ClassifyToLine(lua_State* state);
    int Perpendicular(lua_State* state);
    int Parallel(lua_State* state);
    int AngleBetween(lua_State* state);
    int ClassifyToCircle(lua_State* state);
    int Tangent(lua_State* state);
    int ClassifyToRay(lua_State* state);
    int ClassifyToLineSegment(lua_State* state);

    Vector2D point;
    Vector2D direction;
};

}  // namespace Math
