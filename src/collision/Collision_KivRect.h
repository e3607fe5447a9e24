#pragma once
// The axis-aligned rectangle of the collision system: every bounding box,
// rectangle contact and tile-map extent is one. y grows upward, so a
// well-formed rectangle has top >= bottom and right >= left; nothing here
// checks that.

#include <cstdint>

struct lua_State;
class LuaScript;

namespace Core {
class File;
}

namespace Collision2D {

class KivRect {
public:
    float top = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    KivRect() = default;
    KivRect(float topValue, float leftValue, float rightValue, float bottomValue)
        : top(topValue), left(leftValue), right(rightValue), bottom(bottomValue) {}
    KivRect(const KivRect&) = default;
    KivRect& operator=(const KivRect&) = default;
    virtual ~KivRect() = default;

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    // Pushes a script object naming this rectangle (metatable "KivRect"): the
    // script reads and writes the rectangle itself, so it must not keep it
    // beyond the rectangle's life.
    virtual int32_t PushToLua(lua_State* state);
    // Pushes a script object that owns a copy of the rectangle.
    static int32_t PushCopyToLua(lua_State* state, const KivRect& rectangle);

    // Exact comparison of the four sides.
    bool operator==(const KivRect& b) const {
        return top == b.top && left == b.left && right == b.right && bottom == b.bottom;
    }

    // top, left, right, bottom, 4 bytes each: 16 bytes.
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

// Closed-interval overlap on both axes: rectangles sharing only an edge or a
// corner overlap.
bool RectanglesOverlap(const KivRect& a, const KivRect& b);
// Writes the common part of a and b into out (always) and reports whether it
// is at least one unit wide and high, each extent truncated toward zero.
bool IntersectRectangles(const KivRect& a, const KivRect& b, KivRect& out);
// The smallest rectangle holding both.
void UniteRectangles(const KivRect& a, const KivRect& b, KivRect& out);
// The box of source turned about the world origin by angle degrees, then
// moved by the offset. An angle of exactly 0 or 360 copies the source. The
// box of the turned corners starts from 99999 / -99999, so boxes beyond those
// values are cut there.
void TransformRectangle(const KivRect& source, KivRect& out, float offsetX, float offsetY, float angle);

// Pushes a new plain table {top, left, right, bottom} and returns its index.
int32_t PushRectangleTable(lua_State* state, const KivRect& rectangle);

}  // namespace Collision2D
