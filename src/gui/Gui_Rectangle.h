#pragma once
// The two value types the GUI measures, clips and textures everything with:
// an axis-aligned rectangle of floats (y grows upward: its bottom edge is y),
// and the same rectangle with a texture-coordinate pair at each corner, whose
// clipping cuts the texture in proportion. Also the size values that
// rectangles and controls exchange with scripts.

#include <cstdint>

#include "core/Core_File.h"
#include "math/Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace GUI {

class NRectangle {
public:
    NRectangle() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
    NRectangle(float xValue, float yValue, float widthValue, float heightValue)
        : x(xValue), y(yValue), width(widthValue), height(heightValue) {}
    NRectangle(const NRectangle&) = default;
    NRectangle& operator=(const NRectangle&) = default;
    virtual ~NRectangle() = default;

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    // A userdata naming this rectangle (not a copy) with the "NRectangle"
    // methods: the script must not keep it beyond the rectangle's life.
    virtual int32_t PushToLua(lua_State* state);

    void SetPosition(const Math::Vector2D& position) {
        x = position.x;
        y = position.y;
    }
    Math::Vector2D GetPosition() const { return Math::Vector2D(x, y); }
    float GetLeft() const { return x; }
    float GetBottom() const { return y; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    float GetRight() const { return x + width; }
    float GetTop() const { return y + height; }
    void SetLeft(float value) { x = value; }
    void SetBottom(float value) { y = value; }
    void SetWidth(float value) { width = value; }
    void SetHeight(float value) { height = value; }

    // All four edges belong to the rectangle.
    bool Contains(float px, float py) const { return x <= px && px <= x + width && y <= py && py <= y + height; }
    // At least 1 x 1.
    bool IsValid() const { return width >= 1.0f && height >= 1.0f; }

    // The overlap of a and b, whatever its size (width or height may come out
    // 0 or negative); returns whether it is valid.
    static bool Intersect(NRectangle& result, const NRectangle& a, const NRectangle& b);

    // x, y, width, height as four floats.
    void Write(Core::File& file) const;
    void Read(Core::File& file);

    bool operator!=(const NRectangle& other) const {
        return x != other.x || y != other.y || width != other.width || height != other.height;
    }
    bool operator==(const NRectangle& other) const { return !(*this != other); }

    // Script bindings ("NRectangle"): arguments from stack index 1.
    int32_t LuaZeroize(lua_State* state);
    int32_t SetPosition(lua_State* state);
    int32_t GetPosition(lua_State* state);
    int32_t SetSize(lua_State* state);
    int32_t GetSize(lua_State* state);
    int32_t SetLeft(lua_State* state);
    int32_t GetLeft(lua_State* state);
    int32_t SetBottom(lua_State* state);
    int32_t GetBottom(lua_State* state);
    int32_t SetWidth(lua_State* state);
    int32_t GetWidth(lua_State* state);
    int32_t SetHeight(lua_State* state);
    int32_t GetHeight(lua_State* state);
    int32_t GetRight(lua_State* state);
    int32_t GetTop(lua_State* state);
    int32_t IsInside(lua_State* state);
    int32_t IsValid(lua_State* state);
    int32_t Translate(lua_State* state);
    int32_t Intersect(lua_State* state);

    float x;
    float y;
    float width;
    float height;
};

class TRectangle : public NRectangle {
public:
    // Texture-coordinate pair k sits at corner k: 0 (x, y), 1 (x + width, y),
    // 2 (x + width, y + height), 3 (x, y + height). A new rectangle holds the
    // whole texture, v = 0 at the bottom edge.
    struct Pair {
        float u;
        float v;
    };

    TRectangle() { SetDefaultPairs(); }
    TRectangle(float xValue, float yValue, float widthValue, float heightValue)
        : NRectangle(xValue, yValue, widthValue, heightValue) {
        SetDefaultPairs();
    }
    explicit TRectangle(const NRectangle& rectangle) : NRectangle(rectangle.x, rectangle.y, rectangle.width, rectangle.height) {
        SetDefaultPairs();
    }

    // Corners outside 0..3 are ignored (set) or give (0, 0) (get).
    void SetTextureCoordinates(int32_t corner, const Pair& pair);
    Pair GetTextureCoordinates(int32_t corner) const;

    // Cuts source to clip, moving each pair in proportion to what is cut from
    // its sides. When less than 1 x 1 remains, returns false and leaves
    // result untouched.
    static bool Clip(TRectangle& result, const TRectangle& source, const NRectangle& clip);

    // The rectangle, then U0, V0 .. U3, V3: twelve floats.
    void Write(Core::File& file) const;
    void Read(Core::File& file);

    Pair pairs[4];

private:
    void SetDefaultPairs();
};

// A new rectangle holding a copy of x, y, width and height, pushed as an
// "NRectangle" userdata that owns it (freed when the script drops it);
// returns 1.
int32_t PushRectangle(lua_State* state, const NRectangle& rectangle);

// The "Width" and "Height" of the table at index (a script argument error
// when one is not a number); (0, 0) for any other value.
void LuaToSize(lua_State* state, int32_t index, float& width, float& height);
// A table from the global "CreateSize" with "Width" and "Height" set, left
// on the stack; returns its stack index.
int32_t PushSize(lua_State* state, float width, float height);

}  // namespace GUI
