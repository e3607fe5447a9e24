/*
 * Checks the Lua readers and pushers for points and colours by registering thin C wrappers as
 * globals. The readers report the values they read and how far they moved the stack. The echo
 * functions read one argument and push it back as a new script object, so a round trip also goes
 * through the script-side fields and className.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "math/Math_ScriptValues.h"
#include "support/TestSupport_LuaState.h"

namespace {

// Each reader as a script function: the value read (two or four numbers),
// then how much the reader changed the stack.
template <Math::Vector2D (*Read)(lua_State*, int32_t)>
int ReadPoint(lua_State* state) {
    const int top = lua_gettop(state);
    const Math::Vector2D p = Read(state, 1);
    // Must be zero: a reader that left its field lookups on the stack would show here.
    const int grew = lua_gettop(state) - top;
    lua_pushnumber(state, p.x);
    lua_pushnumber(state, p.y);
    // Three results, so the chunk can check the reading and the stack balance together.
    lua_pushnumber(state, grew);
    return 3;
}

int ReadColor(lua_State* state) {
    const int top = lua_gettop(state);
    const Math::Color c = LuaToColor(state, 1);
    const int grew = lua_gettop(state) - top;
    // The four channels in the order r, g, b, a, then the stack growth, five results in all.
    for (float v : {c.r, c.g, c.b, c.a}) lua_pushnumber(state, v);
    lua_pushnumber(state, grew);
    return 5;
}

// The three results come back as one point and one colour, pushed with the
// math forms, so the round trip goes through the script constructors too.
int EchoPoint(lua_State* state) {
    // The point goes through the checked reader and the vector through the plain one, so both
    // readers feed a pusher.
    PushPoint(state, LuaToPointChecked(state, 1));
    return 1;
}

int EchoVector(lua_State* state) {
    PushVector(state, LuaToPoint(state, 1));
    return 1;
}

int EchoColor(lua_State* state) {
    PushColor(state, LuaToColor(state, 1));
    return 1;
}

class MathScriptValues : public ::testing::Test {
protected:
    // Registered for each test, because each fixture owns a fresh Lua state.
    void SetUp() override {
        lua_register(L, "ReadPoint", &ReadPoint<&LuaToPoint>);
        lua_register(L, "ReadPointChecked", &ReadPoint<&LuaToPointChecked>);
        lua_register(L, "ReadColor", &ReadColor);
        lua_register(L, "EchoPoint", &EchoPoint);
        lua_register(L, "EchoVector", &EchoVector);
        lua_register(L, "EchoColor", &EchoColor);
    }
    // "" when the chunk ran, else the script error.
    std::string Run(const char* chunk) { return lua.Run(chunk); }

    TestSupport::LuaState lua;
    // Declared after lua, so it reads a state that is already constructed.
    lua_State* L = lua.Get();
};

TEST_F(MathScriptValues, TablesReadBackThroughTheThreeReaders) {
    // Points made by CreatePoint and plain tables with X and Y read alike, and every read leaves
    // the stack as it found it.
    EXPECT_EQ(Run(R"(
        local made = CreatePoint(); made.X = 3; made.Y = -4.5
        for _, read in ipairs({ ReadPoint, ReadPointChecked }) do
            local x, y, grew = read(made)
            assert(x == 3 and y == -4.5 and grew == 0, 'point')
            x, y, grew = read({ X = 0.25, Y = 8 })
            assert(x == 0.25 and y == 8 and grew == 0, 'plain table')
        end
        local c = CreateColor(); c.R = 1; c.G = 0.5; c.B = 0.25; c.A = 0.125
        local r, g, b, a, grew = ReadColor(c)
        assert(r == 1 and g == 0.5 and b == 0.25 and a == 0.125 and grew == 0, 'colour')

        local p = EchoPoint({ X = 7, Y = 9 })
        assert(p.className == 'Point2D' and p.X == 7 and p.Y == 9, 'echoed point')
        local v = EchoVector({ X = -1, Y = 2 })
        assert(v.className == 'Vector2D' and v.X == -1 and v.Y == 2, 'echoed vector')
        local e = EchoColor(c)
        assert(e.className == 'Color' and e.R == 1 and e.G == 0.5 and e.B == 0.25 and e.A == 0.125, 'echoed colour')
    )"), "");
}

TEST_F(MathScriptValues, MissingOrNonTableArgumentsGiveTheNeutralValue) {
    // No argument, nil, a number, a string and a boolean all read as the point 0,0 and as the
    // colour 0,0,0 with alpha 1.
    EXPECT_EQ(Run(R"(
        for _, arg in ipairs({ 'nothing', 'nil', 7, 'text', true }) do
            local function call(f) if arg == 'nothing' then return f() elseif arg == 'nil' then return f(nil) else return f(arg) end end
            for _, read in ipairs({ ReadPoint, ReadPointChecked }) do
                local x, y, grew = call(read)
                assert(x == 0 and y == 0 and grew == 0, 'point of ' .. tostring(arg))
            end
            local r, g, b, a, grew = call(ReadColor)
            assert(r == 0 and g == 0 and b == 0 and a == 1 and grew == 0, 'colour of ' .. tostring(arg))
        end
    )"), "");
}

TEST_F(MathScriptValues, ABadFieldIsAnErrorForPointsAndZeroForColours) {
    // The point readers raise an error that names the field: LuaToPoint for a missing Y,
    // LuaToPointChecked for a string X.
    EXPECT_NE(Run("ReadPoint({ X = 1 })").find("'Y' is not a number"), std::string::npos);
    EXPECT_NE(Run("ReadPointChecked({ X = 'one', Y = 2 })").find("'X' is not a number"), std::string::npos);
    // A colour reads a channel that is not a number, and a missing one, as 0, and keeps the
    // channels that are numbers.
    EXPECT_EQ(Run(R"(
        local r, g, b, a, grew = ReadColor({ R = 1, G = 'green', A = 0.5 })
        assert(r == 1 and g == 0 and b == 0 and a == 0.5 and grew == 0)
    )"), "");
}

}  // namespace
