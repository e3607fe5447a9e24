// Script glue of the 2D shapes: how a shape travels into a script and the
// methods scripts call on it.

#include <lua.hpp>

#include <cmath>
#include <new>

#include "math/Math_Shapes2D.h"

namespace Math {

namespace {

// A shape the engine owns: the userdata holds its address only.
template <class Shape>
int PushBorrowed(lua_State* state, Shape* shape, const char* scriptName) {
    void** block = static_cast<void**>(lua_newuserdata(state, sizeof(void*)));
    *block = shape;
    luaL_getmetatable(state, scriptName);
    lua_setmetatable(state, -2);
    return 1;
}

// A copy the script owns: the userdata holds the address of the copy it
// carries right behind it, so the collector frees both together and nothing
// outlives the script's last reference.
template <class Shape>
int PushOwnedCopy(lua_State* state, const Shape& shape, const char* scriptName) {
    struct Block {
        void* object;
        Shape copy;
    };
    Block* block = static_cast<Block*>(lua_newuserdata(state, sizeof(Block)));
    block->object = new (&block->copy) Shape(shape);
    luaL_getmetatable(state, scriptName);
    lua_setmetatable(state, -2);
    return 1;
}

// The shape at index when it is a userdata with the metatable of the named
// class; anything else (another class, a foreign userdata, no value) is
// taken as a missing argument.
template <class Shape>
Shape* ToShape(lua_State* state, int index, const char* scriptName) {
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) < sizeof(void*)) return nullptr;
    if (!lua_getmetatable(state, index)) return nullptr;
    luaL_getmetatable(state, scriptName);
    const bool match = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return match ? *static_cast<Shape**>(lua_touserdata(state, index)) : nullptr;
}

// The direction of a ray or a line at index, for the methods that take either.
bool ToDirection(lua_State* state, int index, Vector2D& direction) {
    if (Ray2D* ray = ToShape<Ray2D>(state, index, "Ray2D")) {
        direction = ray->direction;
        return true;
    }
    if (Line2D* line = ToShape<Line2D>(state, index, "Line2D")) {
        direction = line->direction;
        return true;
    }
    return false;
}

// A point or vector table made by the script's own constructor.
int PushTable(lua_State* state, const Vector2D& p, const char* constructor) {
    lua_getglobal(state, constructor);
    if (lua_pcall(state, 0, 1, 0) != 0 || !lua_istable(state, -1)) {
        lua_pop(state, 1);
        lua_newtable(state);
    }
    lua_pushnumber(state, p.x);
    lua_setfield(state, -2, "X");
    lua_pushnumber(state, p.y);
    lua_setfield(state, -2, "Y");
    return 1;
}

int PushPoint(lua_State* state, const Vector2D& p) { return PushTable(state, p, "CreatePoint"); }
int PushVector(lua_State* state, const Vector2D& p) { return PushTable(state, p, "CreateVector"); }

float FieldNumber(lua_State* state, int index, const char* field) {
    lua_getfield(state, index, field);
    if (!lua_isnumber(state, -1)) luaL_error(state, "field '%s' is not a number", field);
    float value = static_cast<float>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return value;
}

// A point table's "X" and "Y"; (0, 0) for a value that is not a table.
Vector2D ToPoint(lua_State* state, int index) {
    if (!lua_istable(state, index)) return Vector2D();
    index = index < 0 ? lua_gettop(state) + index + 1 : index;
    float x = FieldNumber(state, index, "X");
    float y = FieldNumber(state, index, "Y");
    return Vector2D(x, y);
}

bool HasArgument(lua_State* state, int index) { return !lua_isnoneornil(state, index); }

// Room for the results and the temporaries of one method.
void Reserve(lua_State* state) { luaL_checkstack(state, 8, "no room for the shape's results"); }

int PushCode(lua_State* state, int32_t code) {
    lua_pushinteger(state, code);
    return 1;
}

}  // namespace

int32_t LineSegment2D::PushToLua(lua_State* state) { return PushBorrowed(state, this, "LineSegment2D"); }
int32_t Circle2D::PushToLua(lua_State* state) { return PushBorrowed(state, this, "Circle2D"); }
int32_t Ray2D::PushToLua(lua_State* state) { return PushBorrowed(state, this, "Ray2D"); }
int32_t Line2D::PushToLua(lua_State* state) { return PushBorrowed(state, this, "Line2D"); }

int LineSegment2D::PushCopyToLua(lua_State* state, const LineSegment2D& segment) {
    return PushOwnedCopy(state, segment, "LineSegment2D");
}
int Circle2D::PushCopyToLua(lua_State* state, const Circle2D& circle) {
    return PushOwnedCopy(state, circle, "Circle2D");
}
int Ray2D::PushCopyToLua(lua_State* state, const Ray2D& ray) { return PushOwnedCopy(state, ray, "Ray2D"); }
int Line2D::PushCopyToLua(lua_State* state, const Line2D& line) { return PushOwnedCopy(state, line, "Line2D"); }

// ---------------------------------------------------------------------------
// "LineSegment2D"

int LineSegment2D::GetPointA(lua_State* state) {
    Reserve(state);
    return PushPoint(state, A);
}

int LineSegment2D::SetPointA(lua_State* state) {
    if (HasArgument(state, 1)) A = ToPoint(state, 1);
    return 0;
}

int LineSegment2D::GetPointB(lua_State* state) {
    Reserve(state);
    return PushPoint(state, B);
}

int LineSegment2D::SetPointB(lua_State* state) {
    if (HasArgument(state, 1)) B = ToPoint(state, 1);
    return 0;
}

int LineSegment2D::ClassifyToLineSegment(lua_State* state) {
    LineSegment2D other;
    if (LineSegment2D* given = ToShape<LineSegment2D>(state, 1, "LineSegment2D"))
        other = *given;
    else if (lua_istable(state, 1))
        other = LineSegment2D(ToPoint(state, 1), ToPoint(state, 2));
    else
        return 0;
    Reserve(state);
    Vector2D point;
    LineSegment2D overlap;
    PushCode(state, IntersectLineSegment(other, point, overlap));
    PushPoint(state, point);
    PushCopyToLua(state, overlap);
    return 3;
}

int LineSegment2D::Perpendicular(lua_State* state) {
    LineSegment2D* other = ToShape<LineSegment2D>(state, 1, "LineSegment2D");
    if (!other) return 0;
    lua_pushboolean(state, IsPerpendicular(*other));
    return 1;
}

int LineSegment2D::Parallel(lua_State* state) {
    LineSegment2D* other = ToShape<LineSegment2D>(state, 1, "LineSegment2D");
    if (!other) return 0;
    lua_pushboolean(state, IsParallel(*other));
    return 1;
}

int LineSegment2D::Alligned(lua_State* state) {
    LineSegment2D* other = ToShape<LineSegment2D>(state, 1, "LineSegment2D");
    if (!other) return 0;
    lua_pushboolean(state, IsAligned(*other));
    return 1;
}

int LineSegment2D::AngleBetween(lua_State* state) {
    LineSegment2D* other = ToShape<LineSegment2D>(state, 1, "LineSegment2D");
    if (!other) return 0;
    lua_pushnumber(state, GetAngleBetween(*other));
    return 1;
}

int LineSegment2D::ClassifyToCircle(lua_State* state) {
    Circle2D* circle = ToShape<Circle2D>(state, 1, "Circle2D");
    if (!circle) return 0;
    Reserve(state);
    Vector2D first, second;
    PushCode(state, IntersectCircle(*circle, first, second));
    PushPoint(state, first);
    PushPoint(state, second);
    return 3;
}

int LineSegment2D::Tangent(lua_State* state) {
    Circle2D* circle = ToShape<Circle2D>(state, 1, "Circle2D");
    if (!circle) return 0;
    Reserve(state);
    Vector2D point;
    lua_pushboolean(state, IsTangent(*circle, point));
    PushPoint(state, point);
    return 2;
}

int LineSegment2D::ClassifyToRay(lua_State* state) {
    Ray2D* ray = ToShape<Ray2D>(state, 1, "Ray2D");
    if (!ray) return 0;
    Reserve(state);
    Vector2D point;
    LineSegment2D overlap;
    PushCode(state, IntersectRay(*ray, point, overlap));
    PushPoint(state, point);
    PushCopyToLua(state, overlap);
    return 3;
}

int LineSegment2D::ClassifyToLine(lua_State* state) {
    Line2D* line = ToShape<Line2D>(state, 1, "Line2D");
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
    return PushPoint(state, center);
}

int Circle2D::SetCenter(lua_State* state) {
    if (HasArgument(state, 1)) center = ToPoint(state, 1);
    return 0;
}

int Circle2D::GetRadius(lua_State* state) {
    lua_pushnumber(state, radius);
    return 1;
}

int Circle2D::SetRadius(lua_State* state) {
    if (lua_isnumber(state, 1)) radius = static_cast<float>(lua_tonumber(state, 1));
    return 0;
}

int Circle2D::ClassifyToCircle(lua_State* state) {
    Circle2D other;
    if (Circle2D* given = ToShape<Circle2D>(state, 1, "Circle2D"))
        other = *given;
    else if (lua_istable(state, 1))
        other = Circle2D(ToPoint(state, 1), static_cast<float>(lua_tonumber(state, 2)));
    else
        return 0;
    Reserve(state);
    Vector2D first, second;
    PushCode(state, IntersectCircle(other, first, second));
    PushPoint(state, first);
    PushPoint(state, second);
    return 3;
}

int Circle2D::ClassifyToLineSegment(lua_State* state) {
    LineSegment2D* segment = ToShape<LineSegment2D>(state, 1, "LineSegment2D");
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
    return PushPoint(state, origin);
}

int Ray2D::SetOrigin(lua_State* state) {
    if (HasArgument(state, 1)) origin = ToPoint(state, 1);
    return 0;
}

int Ray2D::GetDirection(lua_State* state) {
    Reserve(state);
    return PushVector(state, direction);
}

// Unlike the other setters, no argument clears the direction.
int Ray2D::SetDirection(lua_State* state) {
    direction = ToPoint(state, 1);
    return 0;
}

int Ray2D::ClassifyToRay(lua_State* state) {
    Ray2D* other = ToShape<Ray2D>(state, 1, "Ray2D");
    if (!other) return 0;
    Reserve(state);
    Vector2D point;
    LineSegment2D segment;
    Ray2D ray;
    PushCode(state, IntersectRay(*other, point, segment, ray));
    PushPoint(state, point);
    LineSegment2D::PushCopyToLua(state, segment);
    PushCopyToLua(state, ray);
    return 4;
}

int Ray2D::Perpendicular(lua_State* state) {
    Vector2D other;
    if (!ToDirection(state, 1, other)) return 0;
    float dot = direction.Dot(other);
    lua_pushboolean(state, dot >= -0.0005f && dot <= 0.0005f);
    return 1;
}

int Ray2D::Parallel(lua_State* state) {
    Vector2D other;
    if (!ToDirection(state, 1, other)) return 0;
    float cross = direction.x * other.y - direction.y * other.x;
    lua_pushboolean(state, cross >= -0.0005f && cross <= 0.0005f);
    return 1;
}

int Ray2D::AngleBetween(lua_State* state) {
    Vector2D other;
    if (!ToDirection(state, 1, other)) return 0;
    lua_pushnumber(state, GetAngleBetween(other));
    return 1;
}

int Ray2D::ClassifyToCircle(lua_State* state) {
    Circle2D* circle = ToShape<Circle2D>(state, 1, "Circle2D");
    if (!circle) return 0;
    Reserve(state);
    Vector2D first, second;
    PushCode(state, IntersectCircle(*circle, first, second));
    PushPoint(state, first);
    PushPoint(state, second);
    return 3;
}

int Ray2D::Tangent(lua_State* state) {
    Circle2D* circle = ToShape<Circle2D>(state, 1, "Circle2D");
    if (!circle) return 0;
    Reserve(state);
    Vector2D point;
    lua_pushboolean(state, IsTangent(*circle, point));
    PushPoint(state, point);
    return 2;
}

int Ray2D::ClassifyToLineSegment(lua_State* state) {
    LineSegment2D* segment = ToShape<LineSegment2D>(state, 1, "LineSegment2D");
    if (!segment) return 0;
    Reserve(state);
    Vector2D point;
    LineSegment2D overlap;
    PushCode(state, segment->IntersectRay(*this, point, overlap));
    PushPoint(state, point);
    LineSegment2D::PushCopyToLua(state, overlap);
    return 3;
}

int Ray2D::ClassifyToLine(lua_State* state) {
    Line2D* line = ToShape<Line2D>(state, 1, "Line2D");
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
    return PushPoint(state, point);
}

int Line2D::SetPoint(lua_State* state) {
    if (HasArgument(state, 1)) point = ToPoint(state, 1);
    return 0;
}

int Line2D::GetDirection(lua_State* state) {
    Reserve(state);
    return PushVector(state, direction);
}

int Line2D::SetDirection(lua_State* state) {
    if (HasArgument(state, 1)) direction = ToPoint(state, 1);
    return 0;
}

int Line2D::ClassifyToLine(lua_State* state) {
    Line2D* other = ToShape<Line2D>(state, 1, "Line2D");
    if (!other) return 0;
    Reserve(state);
    Vector2D at;
    PushCode(state, IntersectLine(*other, at));
    PushPoint(state, at);
    return 2;
}

int Line2D::Perpendicular(lua_State* state) {
    Vector2D other;
    if (!ToDirection(state, 1, other)) return 0;
    float dot = direction.Dot(other);
    lua_pushboolean(state, dot >= -0.0005f && dot <= 0.0005f);
    return 1;
}

int Line2D::Parallel(lua_State* state) {
    Vector2D other;
    if (!ToDirection(state, 1, other)) return 0;
    float cross = direction.x * other.y - direction.y * other.x;
    lua_pushboolean(state, cross >= -0.0005f && cross <= 0.0005f);
    return 1;
}

int Line2D::AngleBetween(lua_State* state) {
    Vector2D other;
    if (!ToDirection(state, 1, other)) return 0;
    lua_pushnumber(state, Ray2D(point, direction).GetAngleBetween(other));
    return 1;
}

int Line2D::ClassifyToCircle(lua_State* state) {
    Circle2D* circle = ToShape<Circle2D>(state, 1, "Circle2D");
    if (!circle) return 0;
    Reserve(state);
    Vector2D first, second;
    PushCode(state, IntersectCircle(*circle, first, second));
    PushPoint(state, first);
    PushPoint(state, second);
    return 3;
}

int Line2D::Tangent(lua_State* state) {
    Circle2D* circle = ToShape<Circle2D>(state, 1, "Circle2D");
    if (!circle) return 0;
    Reserve(state);
    Vector2D at;
    lua_pushboolean(state, IsTangent(*circle, at));
    PushPoint(state, at);
    return 2;
}

int Line2D::ClassifyToRay(lua_State* state) {
    Ray2D* ray = ToShape<Ray2D>(state, 1, "Ray2D");
    if (!ray) return 0;
    Reserve(state);
    Vector2D at;
    PushCode(state, IntersectRay(*ray, at));
    PushPoint(state, at);
    return 2;
}

int Line2D::ClassifyToLineSegment(lua_State* state) {
    LineSegment2D* segment = ToShape<LineSegment2D>(state, 1, "LineSegment2D");
    if (!segment) return 0;
    Reserve(state);
    Vector2D at;
    PushCode(state, segment->IntersectLine(*this, at));
    PushPoint(state, at);
    return 2;
}

}  // namespace Math
