// GUI rectangles: containment, intersection and the proportional clipping of
// texture coordinates, their stream forms, and the "NRectangle" and size
// script values.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "gui/Gui_Rectangle.h"
#include "support/TestSupport_LuaState.h"

namespace {

using GUI::NRectangle;
using GUI::TRectangle;

// Puts the geometry and then every texture-coordinate pair into one string, so a single comparison
// checks all of a TRectangle's fields and a failure prints both rectangles side by side.
std::string Describe(const TRectangle& r) {
    std::string s = "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
                    std::to_string(r.height) + ")";
    for (const auto& p : r.pairs) s += " (" + std::to_string(p.u) + ", " + std::to_string(p.v) + ")";
    return s;
}

TEST(Rectangle, ContainsIntersectsAndClips) {
    const NRectangle r(10, 20, 30, 40);
    struct Point {
        float x, y;
        bool inside;
    } points[] = {{10, 20, true}, {40, 60, true}, {40, 20, true}, {25, 40, true},
                  {9.99f, 30, false}, {40.01f, 30, false}, {20, 60.01f, false}, {20, 19.99f, false}};
    // Contains counts all four edges as inside. With r spanning x 10 to 40 and y 20 to 60, both
    // corners (10, 20) and (40, 60) pass, while points 0.01 beyond any edge fail.
    for (const Point& p : points) EXPECT_EQ(r.Contains(p.x, p.y), p.inside) << p.x << "," << p.y;

    struct Meet {
        NRectangle a, b, expected;
        bool valid;
    } meets[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {{0, 0, 10, 10}, {10, 0, 10, 10}, {10, 0, 0, 10}, false},    // touching edges
        {{0, 0, 10, 10}, {0, 10, 10, 10}, {0, 10, 10, 0}, false},
        {{0, 0, 10, 10}, {20, 30, 5, 5}, {20, 30, -10, -20}, false},  // disjoint
        {{0, 0, 10, 10}, {9.5f, 0, 10, 10}, {9.5f, 0, 0.5f, 10}, false},
    };
    for (const Meet& m : meets) {
        NRectangle result;
        // Intersect writes the overlap even when it returns false. For {0,0,10,10} and
        // {20,30,5,5}, the right edge min(10, 25) less the left edge 20 gives width -10, and
        // min(10, 35) less 30 gives height -20. Touching edges give a zero side and are invalid,
        // and so is the 0.5-wide overlap.
        EXPECT_EQ(NRectangle::Intersect(result, m.a, m.b), m.valid);
        EXPECT_EQ(result, m.expected) << result.x << "," << result.y << "," << result.width << "," << result.height;
    }

    struct Cut {
        TRectangle source;
        NRectangle clip;
        bool kept;
        TRectangle expected;
        TRectangle::Pair pairs[4];
    } cuts[] = {
        {{0, 0, 100, 100}, {50, 0, 100, 100}, true, {50, 0, 50, 100}, {{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}}},
        {{0, 0, 100, 100}, {-10, -10, 200, 200}, true, {0, 0, 100, 100}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {{0, 0, 100, 100}, {25, 50, 50, 25}, true, {25, 50, 50, 25},
         {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.75f}, {0.25f, 0.75f}}},
        {{0, 0, 100, 100}, {100, 0, 50, 50}, false, {7, 7, 7, 7}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {{0, 0, 100, 100}, {99.5f, 0, 50, 50}, false, {7, 7, 7, 7}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    };
    // Clip keeps the part of the source inside the clip and moves each texture coordinate by the
    // same fraction. A clip from x 50 on a 100-wide source gives x 50, width 50 and u running from
    // 0.5 to 1. A clip of {25, 50, 50, 25} gives u from 0.25 to 0.75 and v from 0.5 to 0.75. When
    // Clip returns false the result is left as it was.
    for (const Cut& c : cuts) {
        // The sevens and the default pairs make an untouched result stand apart from any clipped
        // one; the two failing cases expect exactly these values.
        TRectangle result(7, 7, 7, 7);
        EXPECT_EQ(TRectangle::Clip(result, c.source, c.clip), c.kept);
        TRectangle expected = c.expected;
        // The expected rectangle is built from four numbers and so carries the default pairs; the
        // case's own pairs are copied in over them.
        for (int k = 0; k < 4; ++k) expected.pairs[k] = c.pairs[k];
        EXPECT_EQ(Describe(result), Describe(expected));
    }
}

TEST(Rectangle, StreamFormsAreFourAndTwelveFloats) {
    TRectangle t(1, 2, 3, 4);
    t.SetTextureCoordinates(2, {0.5f, 0.25f});
    t.SetTextureCoordinates(9, {8, 8});  // no such corner
    Core::MemoryFile file;
    t.Write(file);
    // The qualified call skips TRectangle's Write and writes only the four-float form. That gives
    // 48 bytes for the twelve floats plus 16 for these four.
    static_cast<const NRectangle&>(t).NRectangle::Write(file);
    EXPECT_EQ(file.GetBuffer().GetSize(), 48 + 16);
    TRectangle back(0, 0, 0, 0);
    back.Read(file);
    NRectangle plain;
    plain.Read(file);
    EXPECT_FALSE(file.HasFailed());
    EXPECT_EQ(Describe(back), Describe(t));
    EXPECT_EQ(plain, NRectangle(1, 2, 3, 4));
    // A short stream fails and leaves what it could not read.
    TRectangle partial(9, 9, 9, 9);
    // Six bytes hold only the first float, so x takes the stored 1 and y keeps its 9.
    Core::MemoryFile shortFile(file.GetBuffer().GetData(), 6);
    partial.Read(shortFile);
    EXPECT_TRUE(shortFile.HasFailed());
    EXPECT_EQ(partial.x, 1.0f);
    EXPECT_EQ(partial.y, 9.0f);
}

class RectangleScript : public ::testing::Test {
protected:
    void SetUp() override {
        // A lambda with no captures converts to a plain C function. Each call pushes a new
        // rectangle at the origin, 100 wide and 50 high.
        lua_pushcfunction(state, [](lua_State* s) { return GUI::PushRectangle(s, GUI::NRectangle(0, 0, 100, 50)); });
        lua_setglobal(state, "MakeRectangle");
    }
    std::string Run(const std::string& text) { return lua.Run(text); }
    TestSupport::LuaState lua;
    // Initialised from lua, which is declared first and so is already built.
    lua_State* state = lua.Get();
};

// In the script, IsInside includes the far corner (100, 50), and a disjoint Intersect still
// returns a rectangle, one with negative width. SetLeft 5 with width 7 gives right 12, and bottom
// 6 with height 8 gives top 14.
TEST_F(RectangleScript, MethodsAnswerAsTheTableSays) {
    ASSERT_EQ(Run(R"lua(
        local r = MakeRectangle()
        local o = MakeRectangle()
        o:SetPosition(CreatePoint())
        o:Translate(200, 0)
        assert(select("#", r:IsInside(5)) == 0, "one argument: no result")
        assert(r:IsInside(100, 50) == true and r:IsInside(101, 50) == false)
        local i = r:Intersect(r, o)
        assert(i ~= nil, "disjoint rectangles still give a rectangle")
        assert(i:IsValid() == false and i:GetWidth() == -100)
        assert(select("#", r:Intersect(r)) == 0)
        assert(r:Intersect(r, io.stdout) == nil, "a foreign userdata is no rectangle")
        r:SetLeft(5); r:SetBottom(6); r:SetWidth(7); r:SetHeight(8)
        assert(r:GetRight() == 12 and r:GetTop() == 14)
        local s = r:GetSize()
        assert(s.className == "Size" and s.Width == 7 and s.Height == 8)
        r:SetSize(5)
        assert(r:GetWidth() == 0 and r:GetHeight() == 0, "a size that is not a table reads as (0, 0)")
        r:SetSize({Width = 3, Height = 4})
        r:SetWidth()
        assert(r:GetWidth() == 3, "no argument changes nothing")
        local p = r:GetPosition()
        assert(p.X == 5 and p.Y == 6 and p.className == "Point2D")
        r:LuaZeroize()
        assert(r:GetLeft() == 0 and r:GetTop() == 0)
    )lua"),
              "");
    // A non-number where a number is needed raises a script error, so Run returns a message
    // instead of the empty string it gives on success.
    EXPECT_NE(Run("MakeRectangle():SetWidth('wide')"), "");
    EXPECT_NE(Run("MakeRectangle():SetSize({Width = 'x', Height = 1})"), "");
}

TEST_F(RectangleScript, PushedCopiesAreFreedWithTheScriptValue) {
    // Each copy is owned by its userdata; many of them leave nothing behind
    // once collected (the sanitizer tree reports any that leak). A userdata
    // with a finaliser is freed by the cycle after the one that finalises
    // it: two collections give a count that does not depend on GC timing.
    ASSERT_EQ(Run("for i = 1, 10000 do local r = MakeRectangle(); r:Translate(i, i) end collectgarbage() collectgarbage()"), "");
    // LUA_GCCOUNT is the heap in use in kilobytes, taken after a first run of the same kind of
    // loop.
    const int before = lua_gc(state, LUA_GCCOUNT, 0);
    ASSERT_EQ(Run("for i = 1, 10000 do local r = MakeRectangle() end collectgarbage() collectgarbage()"), "");
    // The second loop may leave the heap at most 16 kilobytes above that mark.
    EXPECT_LE(lua_gc(state, LUA_GCCOUNT, 0), before + 16);
}

}  // namespace
