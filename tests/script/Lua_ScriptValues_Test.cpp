/*
 * Tests how Lua values are copied from one Lua state to another, and how point, vector and colour
 * tables are read from and pushed onto a stack. Each test gets two fresh script engines, "from"
 * and "to". A test loads values onto the source stack, calls the conversion helper, then checks
 * the target through Describe or through Lua asserts run with RunLua. Helpers that can raise Lua
 * errors are registered as C functions and called through pcall, so a failure shows up as an error
 * message on the calling state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/Lua_ScriptEngine.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"
#include "support/TestSupport_LuaState.h"

namespace {

using TestSupport::RunLua;

// Two separate engines are created for each test and destroyed after it, so no globals or stack
// values carry over from one test to the next.
class ScriptValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        from = LuaScript::Create();
        to = LuaScript::Create();
    }
    void TearDown() override {
        LuaScript::Destroy(from);
        LuaScript::Destroy(to);
    }
    // Pushes the results of a Lua expression list onto the state's stack.
    void Push(lua_State* state, const std::string& values) {
        // Prefixing "return" turns the text into a chunk whose results are the listed values, and
        // LUA_MULTRET keeps all of them. A failing ASSERT here only leaves Push, not the calling
        // test.
        ASSERT_EQ(luaL_loadstring(state, ("return " + values).c_str()), 0);
        ASSERT_EQ(lua_pcall(state, 0, LUA_MULTRET, 0), 0);
    }
    // The stack described as text, bottom to top.
    static std::string Describe(lua_State* state) {
        std::string text;
        for (int i = 1; i <= lua_gettop(state); ++i) {
            if (!text.empty()) text += ",";
            // A table is shown by its className field, or "?" when it has none. Both light and
            // full userdata print as plain "userdata".
            if (lua_istable(state, i)) {
                lua_getfield(state, i, "className");
                text += std::string("{") + (lua_tostring(state, -1) ? lua_tostring(state, -1) : "?") + "}";
                lua_pop(state, 1);
            } else if (lua_isnil(state, i)) {
                text += "nil";
            } else if (lua_isboolean(state, i)) {
                text += lua_toboolean(state, i) ? "true" : "false";
            } else if (lua_isuserdata(state, i)) {
                text += "userdata";
            } else {
                // lua_tostring turns a number in that slot into a string in place. Appending a
                // char pointer stops at the first NUL, so the 5-byte "ab\0cd" prints as "ab".
                text += lua_tostring(state, i);
            }
        }
        return text;
    }
    LuaScript* from = nullptr;
    LuaScript* to = nullptr;
};

TEST_F(ScriptValuesTest, CopyLuaValuesChoosesItsRange) {
    // Each row gives the pushed values, the skip and last arguments, the count CopyLuaValues must
    // return, and the target stack afterwards. For example, five values with last 2 copy only the
    // top two, "4,5". One value with last 2 copies just that one. With last 0, skip 2 of five
    // values leaves "4,5", while skip 0 copies nothing.
    struct Case {
        const char* values;
        int32_t skip;
        int32_t last;
        int32_t copied;
        const char* result;
    } cases[] = {
        {"1, 2, 3, 4, 5", 0, 2, 2, "4,5"},
        {"1", 0, 2, 1, "1"},
        {"1, 2", 0, 2, 2, "1,2"},
        {"1", 1, 0, 0, ""},
        {"'f', 2, 'a', 'b'", 1, 0, 2, "a,b"},
        {"1, 2, 3", 0, 0, 0, ""},
        {"1, 2, 3, 4, 5", 2, 0, 2, "4,5"},
    };
    for (const Case& c : cases) {
        // Both stacks are emptied before each row so values left by an earlier row don't show up
        // in Describe.
        lua_settop(from->GetState(), 0);
        lua_settop(to->GetState(), 0);
        Push(from->GetState(), c.values);
        EXPECT_EQ(CopyLuaValues(from->GetState(), to->GetState(), c.skip, c.last), c.copied) << c.values;
        EXPECT_EQ(Describe(to->GetState()), c.result) << c.values << " skip " << c.skip << " last " << c.last;
    }
}

TEST_F(ScriptValuesTest, CopyLuaValuesCopiesByKind) {
    lua_State* f = from->GetState();
    lua_State* t = to->GetState();
    // The target's own constructor rebuilds the colour.
    ASSERT_EQ(RunLua(t, "function CreateColor() return { className = 'Color', madeHere = true } end"), "");
    // The file handle is a full userdata that is not an engine object. Like the plain table, the
    // table of unknown className, the function and the thread, it is missing from the expected
    // target.
    ASSERT_EQ(RunLua(f, "probeFile = io.tmpfile()"), "");
    Core::Object object;
    lua_settop(f, 0);
    lua_pushnil(f);
    lua_pushboolean(f, 1);
    lua_pushnumber(f, 2.5);
    lua_pushlightuserdata(f, &object);
    // The explicit length keeps the embedded zero byte as part of a 5-byte string.
    lua_pushlstring(f, "ab\0cd", 5);
    Push(f, "{ className = 'Color', R = 0.1, G = 0.2, B = 0.3, A = 0.4 }, { className = 'Point2D', X = 3, Y = 4 }");
    Push(f, "{ className = 'Vector2D', X = -1, Y = 0.5 }, { 1, 2 }, { className = 'Other' }, print, probeFile");
    object.PushToLua(f);
    lua_pushthread(f);
    const int before = lua_gettop(f);

    // Fourteen values are pushed and the limit of 100 does not cut any of them off, but only nine
    // kinds are copied, in their original order.
    ASSERT_EQ(CopyLuaValues(f, t, 0, 100), 9);
    EXPECT_EQ(lua_gettop(f), before);  // nothing left behind on the source
    ASSERT_EQ(Describe(t), "nil,true,2.5,userdata,ab,{Color},{Point2D},{Vector2D},userdata");
    // A light userdata arrives as the same raw pointer.
    EXPECT_EQ(lua_touserdata(t, 4), &object);
    EXPECT_EQ(Script::ToObject<Core::Object>(t, 9), &object);
    // lua_setglobal pops the top value, so the names are taken from the top down: object (slot 9),
    // vector (8), point (7), then colour (6).
    lua_setglobal(t, "object");
    lua_setglobal(t, "vector");
    lua_setglobal(t, "point");
    lua_setglobal(t, "color");
    EXPECT_EQ(RunLua(t, R"(
        assert(color.madeHere and color.R == 0.1 and color.G == 0.2 and color.B == 0.3 and color.A == 0.4)
        assert(point.X == 3 and point.Y == 4 and vector.X == -1 and vector.Y == 0.5)
    )"),
              "");
}

// Runs inside lua_pcall on the source state, so an error raised by CopyLuaValues unwinds there.
// The target state arrives as a light userdata argument. Clearing the stack makes the global the
// only value, and skip 0 with last 1 copies just that value.
int CopyBrokenPoint(lua_State* state) {
    auto* target = static_cast<lua_State*>(lua_touserdata(state, 1));
    lua_settop(state, 0);
    lua_getglobal(state, "broken");
    CopyLuaValues(state, target, 0, 1);
    return 0;
}

TEST_F(ScriptValuesTest, ANonNumericFieldIsAScriptErrorOnTheSource) {
    lua_State* f = from->GetState();
    ASSERT_EQ(RunLua(f, "broken = { className = 'Point2D', X = 1, Y = 'no' }"), "");
    lua_pushcfunction(f, &CopyBrokenPoint);
    lua_pushlightuserdata(f, to->GetState());
    ASSERT_NE(lua_pcall(f, 1, 0, 0), 0);
    // The error message names the field that failed to convert.
    EXPECT_NE(std::string(lua_tostring(f, -1)).find("'Y' is not a number"), std::string::npos);
    lua_pop(f, 1);
}

// Returns x and y, then how far the stack grew during LuaToPoint. The growth is the final top
// minus the two pushed numbers minus the starting top, so 0 means the call left the stack
// balanced.
int ReadPoint(lua_State* state) {
    // The -1 starting values let the test see that a non-table argument such as 7 overwrites them
    // with 0, 0.
    float x = -1, y = -1;
    const int top = lua_gettop(state);
    LuaToPoint(state, 1, x, y);
    lua_pushnumber(state, x);
    lua_pushnumber(state, y);
    lua_pushnumber(state, lua_gettop(state) - 2 - top);
    return 3;
}

int ReadColor(lua_State* state) {
    float c[4] = {-1, -1, -1, -1};
    const int top = lua_gettop(state);
    // With one argument, index -1 and index 1 are the same slot. The growth is found the same way
    // as in ReadPoint, subtracting the four pushed numbers.
    LuaToColor(state, -1, c[0], c[1], c[2], c[3]);  // a relative index works too
    for (float v : c) lua_pushnumber(state, v);
    lua_pushnumber(state, lua_gettop(state) - 4 - top);
    return 5;
}

// A table missing Y raises an error, and a colour that is not a table reads as opaque black.
TEST_F(ScriptValuesTest, PointsAndColoursFromTables) {
    lua_State* s = from->GetState();
    lua_register(s, "ReadPoint", &ReadPoint);
    lua_register(s, "ReadColor", &ReadColor);
    EXPECT_EQ(RunLua(s, R"(
        local x, y, grew = ReadPoint({ X = 3, Y = 4 })
        assert(x == 3 and y == 4 and grew == 0)
        x, y, grew = ReadPoint(7)
        assert(x == 0 and y == 0 and grew == 0)
        assert(not pcall(ReadPoint, { X = 1 }), "a missing Y is an error")
        local r, g, b, a, moved = ReadColor({ R = 0.5, G = 0.25, B = 1, A = 0 })
        assert(r == 0.5 and g == 0.25 and b == 1 and a == 0 and moved == 0)
        r, g, b, a = ReadColor("red")
        assert(r == 0 and g == 0 and b == 0 and a == 1, "opaque black")
    )"),
              "");
}

TEST_F(ScriptValuesTest, PushedValuesComeFromTheConstructors) {
    lua_State* s = from->GetState();
    lua_settop(s, 0);
    lua_pushnil(s);
    // Each Push helper returns the new stack top: nil sits in slot 1, so the point lands in 2, the
    // vector in 3 and the colour in 4.
    EXPECT_EQ(PushPoint(s, 1.5f, -2), 2);
    EXPECT_EQ(PushVector(s, 0, 1), 3);
    EXPECT_EQ(PushColor(s, 1, 0.5f, 0, 1), 4);
    // lua_setglobal pops from the top, so the colour is named first, then the vector, then the
    // point.
    lua_setglobal(s, "c");
    lua_setglobal(s, "v");
    lua_setglobal(s, "p");
    EXPECT_EQ(RunLua(s, R"(
        assert(p.className == "Point2D" and p.X == 1.5 and p.Y == -2)
        assert(v.className == "Vector2D" and v.X == 0 and v.Y == 1)
        assert(c.className == "Color" and c.R == 1 and c.G == 0.5 and c.B == 0 and c.A == 1)
    )"),
              "");
    // A constructor that fails still gives a usable table.
    ASSERT_EQ(RunLua(s, "function CreatePoint() error('no points today') end"), "");
    lua_settop(s, 0);
    // Even though CreatePoint now raises an error, PushPoint still leaves exactly one table with
    // className and coordinates on an empty stack.
    EXPECT_EQ(PushPoint(s, 5, 6), 1);
    lua_setglobal(s, "q");
    EXPECT_EQ(RunLua(s, "assert(q.className == 'Point2D' and q.X == 5 and q.Y == 6)"), "");
}

}  // namespace
