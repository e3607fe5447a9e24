// Script glue of the 2D shapes.

#include <lua.hpp>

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
// carries right behind it, so the collector frees both together.
template <class Shape>
int PushOwnedCopy(lua_State* state, const Shape& shape, const char* scriptName) {
    struct Block {
        void* object;
        Shape copy;
    };
    void* memory = lua_newuserdata(state, sizeof(Block));
    Block* block = static_cast<Block*>(memory);
    Shape* copy = new (&block->copy) Shape(shape);
    block->object = copy;
    luaL_getmetatable(state, scriptName);
    lua_setmetatable(state, -2);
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

}  // namespace Math
