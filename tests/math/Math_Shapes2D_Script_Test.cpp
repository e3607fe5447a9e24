/*
 * Checks the Lua tables of the 2D shapes. Segments, circles, rays and lines are pushed as globals,
 * and each chunk calls their methods and formats the results into one string. Classify methods
 * return a numeric code followed by points and result shapes. The calls shown with a missing or
 * wrong-typed shape return nothing. The last test bounds memory growth across many results, using
 * mallinfo2 from malloc.h.
 */
#include <gtest/gtest.h>

#include <lua.hpp>
#include <malloc.h>

#include <string>

#include "math/Math_Shapes2D.h"
#include "support/TestSupport_LuaState.h"

using namespace Math;

namespace {

class ShapesScript : public ::testing::Test {
protected:
    template <class Shape>
    void SetGlobal(const char* name, Shape& shape) {
        // The global refers to the C++ shape, so setters called from the script change it, as the
        // segment test checks after its cases.
        shape.PushToLua(L);
        lua_setglobal(L, name);
    }

    // Runs a chunk that returns one string.
    std::string Eval(const char* chunk) { return lua.Eval(chunk); }

    TestSupport::LuaState lua;
    lua_State* L = lua.Get();
};

// P prints a point table as (x,y) with %g, and S prints a segment by its two end points.
const char* kFormat =
    "function P(p) return string.format('(%g,%g)', p.X, p.Y) end "
    "function S(s) return P(s:GetPointA()) .. '-' .. P(s:GetPointB()) end ";

}  // namespace

TEST_F(ShapesScript, SegmentTable) {
    // s runs along the x axis from 0 to 4, t overlaps it from 3 to 5, u stands upright at the
    // origin, the ray starts inside s and points along it, and l is the vertical line x = 1.
    LineSegment2D s(Vector2D(0, 0), Vector2D(4, 0)), t(Vector2D(3, 0), Vector2D(5, 0)), u(Vector2D(0, 0), Vector2D(0, 1));
    Circle2D c(Vector2D(0, 0), 1);
    Ray2D r(Vector2D(1, 0), Vector2D(1, 0));
    Line2D l(Vector2D(1, 5), Vector2D(0, 1));
    SetGlobal("s", s);
    SetGlobal("t", t);
    SetGlobal("u", u);
    SetGlobal("c", c);
    SetGlobal("r", r);
    SetGlobal("l", l);
    Core::Object object;
    SetGlobal("object", object);
    // Defining P and S returns no value, which Eval reports with this text. An error in the
    // helpers would fail here before any case runs.
    ASSERT_EQ(Eval(kFormat), "(not a string)");

    // t overlaps s on (3,0)-(4,0), with code 19. u meets s only at the origin, with code 0. The
    // line x = 1 crosses s at (1,0). The segment angle comes back in radians (pi/2 as 1.5708),
    // while the ray's in the next test is 90. SetPointB with no argument leaves B at (4,0).
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return S(s)", "(0,0)-(4,0)"},
        {"return select('#', s:ClassifyToCircle(object)) .. select('#', s:ClassifyToRay(object))", "00"},
        {"local code, p, o = s:ClassifyToLineSegment(t) return code .. P(p) .. S(o)", "19(0,0)(3,0)-(4,0)"},
        {"local code, p, o = s:ClassifyToLineSegment(u) return code .. P(p) .. S(o)", "0(0,0)(0,0)-(0,0)"},
        {"local code, p = s:ClassifyToLineSegment({X=1,Y=-1}, {X=1,Y=1}) return code .. P(p)", "0(1,0)"},
        {"return select('#', s:ClassifyToLineSegment())", "0"},
        {"return select('#', s:ClassifyToLineSegment(c))", "0"},  // a circle is no segment
        {"return select('#', s:ClassifyToLineSegment(io.stdout))", "0"},  // nor a foreign userdata
        {"return tostring(s:Perpendicular(u)) .. tostring(s:Parallel(t)) .. tostring(s:Alligned(t))",
         "truetruetrue"},
        {"return string.format('%.4f', s:AngleBetween(u))", "1.5708"},
        {"local code, a, b = s:ClassifyToCircle(c) return code .. P(a) .. P(b)", "14(1,0)(0,0)"},
        {"local ok, p = u:Tangent(c) return tostring(ok) .. P(p)", "false(0,0)"},
        {"local code, p, o = s:ClassifyToRay(r) return code .. P(p) .. S(o)", "19(0,0)(4,0)-(1,0)"},
        {"local code, p = s:ClassifyToLine(l) return code .. P(p)", "0(1,0)"},
        {"return select('#', s:Perpendicular()) .. select('#', s:ClassifyToCircle(s))", "00"},
        {"s:SetPointA({X=-1,Y=2}) s:SetPointB() return S(s)", "(-1,2)-(4,0)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
    // The script's SetPointA reached the C++ segment itself.
    EXPECT_EQ(s.A, Vector2D(-1, 2));
}

TEST_F(ShapesScript, CircleRayAndLineTables) {
    // c and d are unit circles one apart, so they cross at (0.5, ±0.866). r runs from the origin
    // along +x, and q runs from (3,0) back toward it. l is the line y = 1, tangent to c at (0,1),
    // and m is the line x = 2.
    Circle2D c(Vector2D(0, 0), 1), d(Vector2D(1, 0), 1);
    LineSegment2D s(Vector2D(-2, 0), Vector2D(2, 0));
    Ray2D r(Vector2D(0, 0), Vector2D(1, 0)), q(Vector2D(3, 0), Vector2D(-1, 0));
    Line2D l(Vector2D(0, 1), Vector2D(1, 0)), m(Vector2D(2, 0), Vector2D(0, 3));
    SetGlobal("c", c);
    SetGlobal("d", d);
    SetGlobal("s", s);
    SetGlobal("r", r);
    SetGlobal("q", q);
    SetGlobal("l", l);
    SetGlobal("m", m);
    ASSERT_EQ(Eval(kFormat), "(not a string)");

    // The opposed rays r and q overlap on (0,0)-(3,0), with code 22. Parallel shapes give code 20
    // with (0,0). With no argument SetRadius keeps the radius and a line keeps its direction, but
    // a ray's direction becomes (0,0).
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return P(c:GetCenter()) .. c:GetRadius()", "(0,0)1"},
        {"local code, a, b = c:ClassifyToCircle(d) return code .. string.format('%.3f', a.Y)", "150.866"},
        {"local code, a = c:ClassifyToCircle({X=2,Y=0}, 1) return code .. P(a)", "28(1,0)"},
        {"local code, a, b = c:ClassifyToLineSegment(s) return code .. P(a) .. P(b)", "15(-1,0)(1,0)"},
        {"return select('#', c:ClassifyToCircle()) .. select('#', c:ClassifyToLineSegment(r))", "00"},
        {"local code, p, seg, ray = r:ClassifyToRay(q) return code .. P(p) .. S(seg) .. P(ray:GetOrigin())",
         "22(0,0)(0,0)-(3,0)(0,0)"},
        {"return tostring(r:Perpendicular(m)) .. tostring(r:Parallel(l)) .. r:AngleBetween(m)", "truetrue90"},
        {"local code, a, b = r:ClassifyToCircle(c) return code .. P(a) .. P(b)", "14(1,0)(0,0)"},
        {"local code, p, o = r:ClassifyToLineSegment(s) return code .. P(p) .. S(o)", "19(0,0)(2,0)-(0,0)"},
        {"local code, p = r:ClassifyToLine(m) return code .. P(p)", "0(2,0)"},
        {"local v = r:GetDirection() return v.className .. P(v)", "Vector2D(1,0)"},
        {"local ok, p = l:Tangent(c) return tostring(ok) .. P(p)", "true(0,1)"},
        {"local code, a = l:ClassifyToCircle(c) return code .. P(a)", "13(0,1)"},
        {"local code, p = l:ClassifyToLine(m) return code .. P(p)", "0(2,1)"},
        {"local code, p = l:ClassifyToRay(r) return code .. P(p)", "20(0,0)"},
        {"local code, p = l:ClassifyToLineSegment(s) return code .. P(p)", "20(0,0)"},
        {"return tostring(l:Perpendicular(r)) .. tostring(m:Parallel(r))", "falsefalse"},
        {"c:SetRadius(2.5) c:SetRadius() c:SetCenter({X=1,Y=1}) return P(c:GetCenter()) .. c:GetRadius()",
         "(1,1)2.5"},
        {"l:SetDirection() r:SetDirection() return P(l:GetDirection()) .. P(r:GetDirection())", "(1,0)(0,0)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
}

TEST_F(ShapesScript, ResultObjectsAreCollected) {
    Ray2D r(Vector2D(0, 0), Vector2D(1, 0)), q(Vector2D(3, 0), Vector2D(-1, 0));
    SetGlobal("r", r);
    SetGlobal("q", q);
    // A first run lets any one-time growth happen before the baseline is read.
    ASSERT_EQ(Eval("for i = 1, 1000 do r:ClassifyToRay(q) end collectgarbage() return 'ok'"), "ok");
    // Neither the script's memory nor the process heap grows with the number
    // of results handed out (each call makes two objects).
    int before = lua_gc(L, LUA_GCCOUNT, 0);
    size_t heapBefore = mallinfo2().uordblks;
    ASSERT_EQ(Eval("for i = 1, 100000 do r:ClassifyToRay(q) end collectgarbage() return 'ok'"), "ok");
    // LUA_GCCOUNT counts only memory held by the script allocator, so the process heap is measured
    // as well to catch results kept on the C++ side.
    EXPECT_LE(lua_gc(L, LUA_GCCOUNT, 0), before + 16);  // kilobytes
    EXPECT_LE(mallinfo2().uordblks, heapBefore + 256 * 1024);
}
