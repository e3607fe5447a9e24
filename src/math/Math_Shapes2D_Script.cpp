// Script glue of the 2D shapes: how a shape travels into a script and the
// methods scripts call on it.

#include <lua.hpp>

#include "math/Math_ScriptValues.h"
#include "math/Math_Shapes2D.h"
#include "script/Lua_ScriptTable.h"

namespace Math {

namespace {

// The shape at index when it is an engine object of that class; anything
// else (another class, a foreign userdata, no value) counts as missing.
template <class Shape>
Shape* ToShape(lua_State* state, int index) {
    return Script::ToObject<Shape>(state, index);
}

// The direction of a ray or a line at index, for the methods that take either.
bool ToDirection(lua_State* state, int index, Vector2D& direction) {
    // Ray2D is tried before Line2D, and on failure direction is left untouched; each caller
    // returns zero results before reading it, so the leftover value never reaches a script.
    if (Ray2D* ray = ToShape<Ray2D>(state, index)) {
        direction = ray->direction;
        return true;
    }
    if (Line2D* line = ToShape<Line2D>(state, index)) {
        direction = line->direction;
        return true;
    }
    return false;
}

// One point or vector result.
int ReturnPoint(lua_State* state, const Vector2D& p) {
    ::PushPoint(state, p);
    // The count of results the binding leaves on the Lua stack; getters return it directly.
    return 1;
}

// Used by the direction getters, while positions such as A, center and origin go through
// ReturnPoint, so a direction and a position reach the script through separate helpers.
int ReturnVector(lua_State* state, const Vector2D& p) {
    ::PushVector(state, p);
    return 1;
}

// Both an absent argument and an explicit nil count as missing, so a setter called with nothing
// keeps its old value.
bool HasArgument(lua_State* state, int index) { return !lua_isnoneornil(state, index); }

// Room for the results and the temporaries of one method.
void Reserve(lua_State* state) { luaL_checkstack(state, 8, "no room for the shape's results"); }

// The classification code goes to the script as a Lua integer, for example 15 when a ray crosses a
// circle twice.
int PushCode(lua_State* state, int32_t code) {
    lua_pushinteger(state, code);
    return 1;
}

// ----------------------------------------------------------- ray and line
// Ray2D and Line2D share these methods: both are a point and a direction,
// and meet other directions and circles alike.

template <class Shape>
int PushPerpendicular(const Shape& shape, lua_State* state) {
    // The dot product is taken on the raw directions, so the 0.0005 tolerance depends on their
    // lengths: (1,0) against (0.0004,1) gives 0.0004 and counts as perpendicular, but (100,0)
    // against (0.0004,1) gives 0.04 and does not.
    Vector2D other;
    if (!ToDirection(state, 1, other)) return 0;
    const float dot = shape.direction.Dot(other);
    lua_pushboolean(state, dot >= -0.0005f && dot <= 0.0005f);
    return 1;
}

template <class Shape>
int PushParallel(const Shape& shape, lua_State* state) {
    Vector2D other;
    if (!ToDirection(state, 1, other)) return 0;
    // This is the 2D cross product, zero for parallel directions. It uses the same
    // length-dependent tolerance: (1,0) against (1,0.0004) gives 0.0004 and counts as parallel,
    // while (2,0) against (4,0.001) gives 0.002 and does not.
    const float cross = shape.direction.x * other.y - shape.direction.y * other.x;
    lua_pushboolean(state, cross >= -0.0005f && cross <= 0.0005f);
    return 1;
}

// The code and the two crossing points.
template <class Shape>
int PushCircleClassification(Shape& shape, lua_State* state) {
    // A non-circle argument yields zero results. Otherwise both points are pushed whatever the
    // code, so the script always receives three values, and only the points the code names carry a
    // result.
    Circle2D* circle = ToShape<Circle2D>(state, 1);
    if (!circle) return 0;
    Reserve(state);
    Vector2D first, second;
    PushCode(state, shape.IntersectCircle(*circle, first, second));
    PushPoint(state, first);
    PushPoint(state, second);
    return 3;
}

// Whether the shape touches the circle, and where.
template <class Shape>
int PushCircleTangent(Shape& shape, lua_State* state) {
    // The touching point is pushed even when the boolean is false, so the script always gets two
    // values and should read the point only after a true.
    Circle2D* circle = ToShape<Circle2D>(state, 1);
    if (!circle) return 0;
    Reserve(state);
    Vector2D point;
    lua_pushboolean(state, shape.IsTangent(*circle, point));
    PushPoint(state, point);
    return 2;
}

}  // namespace

// A shape pushed with PushToLua stays the engine's: the script must not keep
// it beyond the shape's life. A copy pushed with PushCopyToLua belongs to the
// script and is deleted when the script's last reference is collected.
int32_t LineSegment2D::PushToLua(lua_State* state) { return Script::PushObject(state, this, "LineSegment2D"); }
int32_t Circle2D::PushToLua(lua_State* state) { return Script::PushObject(state, this, "Circle2D"); }
int32_t Ray2D::PushToLua(lua_State* state) { return Script::PushObject(state, this, "Ray2D"); }
int32_t Line2D::PushToLua(lua_State* state) { return Script::PushObject(state, this, "Line2D"); }

int LineSegment2D::PushCopyToLua(lua_State* state, const LineSegment2D& segment) {
    // The heap copy is needed because the segment passed in is often a local of a binding, such as
    // the overlap in ClassifyToLineSegment, which dies when the binding returns.
    return Script::PushOwnedObject(state, new LineSegment2D(segment), "LineSegment2D");
}
int Circle2D::PushCopyToLua(lua_State* state, const Circle2D& circle) {
    return Script::PushOwnedObject(state, new Circle2D(circle), "Circle2D");
}
int Ray2D::PushCopyToLua(lua_State* state, const Ray2D& ray) {
    return Script::PushOwnedObject(state, new Ray2D(ray), "Ray2D");
}
int Line2D::PushCopyToLua(lua_State* state, const Line2D& line) {
    return Script::PushOwnedObject(state, new Line2D(line), "Line2D");
}

// ---------------------------------------------------------------------------
// "LineSegment2D"

int LineSegment2D::GetPointA(lua_State* state) {
    // Reserve comes first so the push cannot overflow a nearly full Lua stack.
    Reserve(state);
    return ReturnPoint(state, A);
}

int LineSegment2D::SetPointA(lua_State* state) {
    // LuaToPoint runs only after the nil check, so a missing argument never overwrites A.
    if (HasArgument(state, 1)) A = LuaToPoint(state, 1);
    return 0;
}

int LineSegment2D::GetPointB(lua_State* state) {
    Reserve(state);
    return ReturnPoint(state, B);
}

int LineSegment2D::SetPointB(lua_State* state) {
    if (HasArgument(state, 1)) B = LuaToPoint(state, 1);
    return 0;
}

int LineSegment2D::ClassifyToLineSegment(lua_State* state) {
    // A script may pass either a segment object or two points: with a table first, A is read from
    // argument 1 and B from argument 2. Any other first argument returns no results.
    LineSegment2D other;
    if (LineSegment2D* given = ToShape<LineSegment2D>(state, 1))
        other = *given;
    else if (lua_istable(state, 1))
        other = LineSegment2D(LuaToPoint(state, 1), LuaToPoint(state, 2));
    else
        return 0;
    Reserve(state);
    Vector2D point;
    LineSegment2D overlap;
    // The possible codes are 0 (point filled), 1, 19 (overlap filled), 20 and 21.
    PushCode(state, IntersectLineSegment(other, point, overlap));
    PushPoint(state, point);
    // The overlap is pushed as a new script-owned segment even when the code is not 19, so there
    // are always three results.
    PushCopyToLua(state, overlap);
    return 3;
}

int LineSegment2D::Perpendicular(lua_State* state) {
    // Only a segment is accepted here; passing a ray or a line returns no results, unlike the ray
    // and line versions.
    LineSegment2D* other = ToShape<LineSegment2D>(state, 1);
    if (!other) return 0;
    lua_pushboolean(state, IsPerpendicular(*other));
    return 1;
}

int LineSegment2D::Parallel(lua_State* state) {
    LineSegment2D* other = ToShape<LineSegment2D>(state, 1);
    if (!other) return 0;
    lua_pushboolean(state, IsParallel(*other));
    return 1;
}

int LineSegment2D::Alligned(lua_State* state) {
    LineSegment2D* other = ToShape<LineSegment2D>(state, 1);
    if (!other) return 0;
    lua_pushboolean(state, IsAligned(*other));
    return 1;
}

// The result is in radians, 0 to pi, whereas Ray2D and Line2D report degrees.
int LineSegment2D::AngleBetween(lua_State* state) {
    LineSegment2D* other = ToShape<LineSegment2D>(state, 1);
    if (!other) return 0;
    lua_pushnumber(state, GetAngleBetween(*other));
    return 1;
}

// The codes are 1, 13 (first), 14 (first) or 15 (both points); both points are pushed every time.
int LineSegment2D::ClassifyToCircle(lua_State* state) {
    Circle2D* circle = ToShape<Circle2D>(state, 1);
    if (!circle) return 0;
    Reserve(state);
    Vector2D first, second;
    PushCode(state, IntersectCircle(*circle, first, second));
    PushPoint(state, first);
    PushPoint(state, second);
    return 3;
}

int LineSegment2D::Tangent(lua_State* state) {
    Circle2D* circle = ToShape<Circle2D>(state, 1);
    if (!circle) return 0;
    Reserve(state);
    Vector2D point;
    lua_pushboolean(state, IsTangent(*circle, point));
    PushPoint(state, point);
    return 2;
}

// Returns three values: the code, the crossing point, and a script-owned copy of the overlap,
// which is meaningful when the code is 19.
int LineSegment2D::ClassifyToRay(lua_State* state) {
    Ray2D* ray = ToShape<Ray2D>(state, 1);
    if (!ray) return 0;
    Reserve(state);
    Vector2D point;
    LineSegment2D overlap;
    PushCode(state, IntersectRay(*ray, point, overlap));
    PushPoint(state, point);
    PushCopyToLua(state, overlap);
    return 3;
}

// Returns only two values, because a segment against a line has no overlap output; 19 means the
// segment lies on the line.
int LineSegment2D::ClassifyToLine(lua_State* state) {
    Line2D* line = ToShape<Line2D>(state, 1);
    if (!line) return 0;
    Reserve(state);
    Vector2D point;
    PushCode(state, IntersectLine(*line, point));
    PushPoint(state, point);
    return 2;
}

// ---------------------------------------------------------------------------
// "Circle2D"

int Circle2D::GetCenter(lua_State* state) {
    Reserve(state);
    return ReturnPoint(state, center);
}

int Circle2D::SetCenter(lua_State* state) {
    if (HasArgument(state, 1)) center = LuaToPoint(state, 1);
    return 0;
}

int Circle2D::GetRadius(lua_State* state) {
    lua_pushnumber(state, radius);
    return 1;
}

int Circle2D::SetRadius(lua_State* state) {
    // Non-numbers are ignored and the radius is kept; numeric strings pass lua_isnumber and are
    // converted.
    if (lua_isnumber(state, 1)) radius = static_cast<float>(lua_tonumber(state, 1));
    return 0;
}

int Circle2D::ClassifyToCircle(lua_State* state) {
    // In the table form the center is read from argument 1 and the radius from argument 2.
    // lua_tonumber turns a missing or non-numeric radius into 0, giving a zero-radius circle.
    Circle2D other;
    if (Circle2D* given = ToShape<Circle2D>(state, 1))
        other = *given;
    else if (lua_istable(state, 1))
        other = Circle2D(LuaToPoint(state, 1), static_cast<float>(lua_tonumber(state, 2)));
    else
        return 0;
    Reserve(state);
    Vector2D first, second;
    PushCode(state, IntersectCircle(other, first, second));
    PushPoint(state, first);
    PushPoint(state, second);
    return 3;
}

// This delegates to the segment's test against this circle, so the script receives segment codes
// (1, 13, 14, 15) rather than the circle-against-circle codes.
int Circle2D::ClassifyToLineSegment(lua_State* state) {
    LineSegment2D* segment = ToShape<LineSegment2D>(state, 1);
    if (!segment) return 0;
    Reserve(state);
    Vector2D first, second;
    PushCode(state, segment->IntersectCircle(*this, first, second));
    PushPoint(state, first);
    PushPoint(state, second);
    return 3;
}

// ---------------------------------------------------------------------------
// "Ray2D"

int Ray2D::GetOrigin(lua_State* state) {
    Reserve(state);
    return ReturnPoint(state, origin);
}

int Ray2D::SetOrigin(lua_State* state) {
    if (HasArgument(state, 1)) origin = LuaToPoint(state, 1);
    return 0;
}

int Ray2D::GetDirection(lua_State* state) {
    Reserve(state);
    return ReturnVector(state, direction);
}

// Unlike the other setters, no argument clears the direction.
int Ray2D::SetDirection(lua_State* state) {
    direction = LuaToPoint(state, 1);
    return 0;
}

// Returns four values: the code, the point, a segment (filled for 22, between the origins) and a
// ray (filled for 23). Both copies are pushed whatever the code.
int Ray2D::ClassifyToRay(lua_State* state) {
    Ray2D* other = ToShape<Ray2D>(state, 1);
    if (!other) return 0;
    Reserve(state);
    Vector2D point;
    LineSegment2D segment;
    Ray2D ray;
    PushCode(state, IntersectRay(*other, point, segment, ray));
    PushPoint(state, point);
    // The class is named explicitly because, inside Ray2D, an unqualified PushCopyToLua would pick
    // Ray2D's overload.
    LineSegment2D::PushCopyToLua(state, segment);
    PushCopyToLua(state, ray);
    return 4;
}

int Ray2D::Perpendicular(lua_State* state) { return PushPerpendicular(*this, state); }

int Ray2D::Parallel(lua_State* state) { return PushParallel(*this, state); }

// A ray or a line is accepted as the argument, and the angle is in degrees, 0 to 180.
int Ray2D::AngleBetween(lua_State* state) {
    Vector2D other;
    if (!ToDirection(state, 1, other)) return 0;
    lua_pushnumber(state, GetAngleBetween(other));
    return 1;
}

int Ray2D::ClassifyToCircle(lua_State* state) { return PushCircleClassification(*this, state); }

int Ray2D::Tangent(lua_State* state) { return PushCircleTangent(*this, state); }

// This reuses the segment's ray test, so the codes and the overlap are those of
// LineSegment2D::IntersectRay.
int Ray2D::ClassifyToLineSegment(lua_State* state) {
    LineSegment2D* segment = ToShape<LineSegment2D>(state, 1);
    if (!segment) return 0;
    Reserve(state);
    Vector2D point;
    LineSegment2D overlap;
    PushCode(state, segment->IntersectRay(*this, point, overlap));
    PushPoint(state, point);
    LineSegment2D::PushCopyToLua(state, overlap);
    return 3;
}

// This reuses Line2D::IntersectRay, where 19 means this ray lies on the line.
int Ray2D::ClassifyToLine(lua_State* state) {
    Line2D* line = ToShape<Line2D>(state, 1);
    if (!line) return 0;
    Reserve(state);
    Vector2D point;
    PushCode(state, line->IntersectRay(*this, point));
    PushPoint(state, point);
    return 2;
}

// ---------------------------------------------------------------------------
// "Line2D"

int Line2D::GetPoint(lua_State* state) {
    Reserve(state);
    return ReturnPoint(state, point);
}

int Line2D::SetPoint(lua_State* state) {
    if (HasArgument(state, 1)) point = LuaToPoint(state, 1);
    return 0;
}

int Line2D::GetDirection(lua_State* state) {
    Reserve(state);
    return ReturnVector(state, direction);
}

int Line2D::SetDirection(lua_State* state) {
    // Unlike Ray2D::SetDirection, a missing argument keeps the old direction.
    if (HasArgument(state, 1)) direction = LuaToPoint(state, 1);
    return 0;
}

// The codes are 0 (at filled), 19 for the same line, or 20 for parallel lines.
int Line2D::ClassifyToLine(lua_State* state) {
    Line2D* other = ToShape<Line2D>(state, 1);
    if (!other) return 0;
    Reserve(state);
    Vector2D at;
    PushCode(state, IntersectLine(*other, at));
    PushPoint(state, at);
    return 2;
}

int Line2D::Perpendicular(lua_State* state) { return PushPerpendicular(*this, state); }

int Line2D::Parallel(lua_State* state) { return PushParallel(*this, state); }

int Line2D::AngleBetween(lua_State* state) {
    Vector2D other;
    if (!ToDirection(state, 1, other)) return 0;
    // A temporary Ray2D built from this line lends its angle method, so lines report degrees, 0 to
    // 180, just as rays do.
    lua_pushnumber(state, Ray2D(point, direction).GetAngleBetween(other));
    return 1;
}

int Line2D::ClassifyToCircle(lua_State* state) { return PushCircleClassification(*this, state); }

int Line2D::Tangent(lua_State* state) { return PushCircleTangent(*this, state); }

int Line2D::ClassifyToRay(lua_State* state) {
    Ray2D* ray = ToShape<Ray2D>(state, 1);
    if (!ray) return 0;
    Reserve(state);
    Vector2D at;
    PushCode(state, IntersectRay(*ray, at));
    PushPoint(state, at);
    return 2;
}

// This reuses the segment's line test, with the codes 0, 1, 19 or 20.
int Line2D::ClassifyToLineSegment(lua_State* state) {
    LineSegment2D* segment = ToShape<LineSegment2D>(state, 1);
    if (!segment) return 0;
    Reserve(state);
    Vector2D at;
    PushCode(state, segment->IntersectLine(*this, at));
    PushPoint(state, at);
    return 2;
}

// ---------------------------------------------------------------------------
// Method tables

namespace {

using S = LineSegment2D;
// The strings are the names scripts call. The null row ends the table, and "Alligned" is the name
// scripts see, so changing a string changes the script-visible method.
const Script::MethodRow<S> kSegmentMethods[] = {
    {"GetPointA", &S::GetPointA},
    {"SetPointA", &S::SetPointA},
    {"GetPointB", &S::GetPointB},
    {"SetPointB", &S::SetPointB},
    {"ClassifyToLineSegment", &S::ClassifyToLineSegment},
    {"Perpendicular", &S::Perpendicular},
    {"Parallel", &S::Parallel},
    {"Alligned", &S::Alligned},
    {"AngleBetween", &S::AngleBetween},
    {"ClassifyToCircle", &S::ClassifyToCircle},
    {"Tangent", &S::Tangent},
    {"ClassifyToRay", &S::ClassifyToRay},
    {"ClassifyToLine", &S::ClassifyToLine},
    {nullptr, nullptr},
};
// It is registered under the same name string that PushToLua and PushCopyToLua use for
// LineSegment2D objects.
Script::ScriptTable<S> s_segmentTable("LineSegment2D", kSegmentMethods);

using C = Circle2D;
const Script::MethodRow<C> kCircleMethods[] = {
    {"GetCenter", &C::GetCenter},
    {"SetCenter", &C::SetCenter},
    {"GetRadius", &C::GetRadius},
    {"SetRadius", &C::SetRadius},
    {"ClassifyToCircle", &C::ClassifyToCircle},
    {"ClassifyToLineSegment", &C::ClassifyToLineSegment},
    {nullptr, nullptr},
};
// It is registered under the name "Circle2D", the same string that the Circle2D pushers use.
Script::ScriptTable<C> s_circleTable("Circle2D", kCircleMethods);

using R = Ray2D;
const Script::MethodRow<R> kRayMethods[] = {
    {"GetOrigin", &R::GetOrigin},
    {"SetOrigin", &R::SetOrigin},
    {"GetDirection", &R::GetDirection},
    {"SetDirection", &R::SetDirection},
    {"ClassifyToRay", &R::ClassifyToRay},
    {"Perpendicular", &R::Perpendicular},
    {"Parallel", &R::Parallel},
    {"AngleBetween", &R::AngleBetween},
    {"ClassifyToCircle", &R::ClassifyToCircle},
    {"Tangent", &R::Tangent},
    {"ClassifyToLineSegment", &R::ClassifyToLineSegment},
    {"ClassifyToLine", &R::ClassifyToLine},
    {nullptr, nullptr},
};
// It is registered under the name "Ray2D", the same string that the Ray2D pushers use.
Script::ScriptTable<R> s_rayTable("Ray2D", kRayMethods);

using N = Line2D;
const Script::MethodRow<N> kLineMethods[] = {
    {"GetPoint", &N::GetPoint},
    {"SetPoint", &N::SetPoint},
    {"GetDirection", &N::GetDirection},
    {"SetDirection", &N::SetDirection},
    {"ClassifyToLine", &N::ClassifyToLine},
    {"Perpendicular", &N::Perpendicular},
    {"Parallel", &N::Parallel},
    {"AngleBetween", &N::AngleBetween},
    {"ClassifyToCircle", &N::ClassifyToCircle},
    {"Tangent", &N::Tangent},
    {"ClassifyToRay", &N::ClassifyToRay},
    {"ClassifyToLineSegment", &N::ClassifyToLineSegment},
    {nullptr, nullptr},
};
// It is registered under the name "Line2D", the same string that the Line2D pushers use.
Script::ScriptTable<N> s_lineTable("Line2D", kLineMethods);

}  // namespace

}  // namespace Math
