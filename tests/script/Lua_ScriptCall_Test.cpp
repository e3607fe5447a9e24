// The engine's calls into scripts' threads: hooks found or not, errors and
// yields that stay script errors, and values and globals handed to a script
// whose globals refuse what they do not hold.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "script/Lua_ScriptCall.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_ScriptValues.h"
#include "support/TestSupport_MessageBoxes.h"
#include "support/TestSupport_TempFolder.h"

namespace {

// The script's own globals raise on reading an unset name (the shared
// globals are no longer reached) and on setting a new one.
const char* const STRICT = R"(
local error, getfenv, setmetatable = error, getfenv, setmetatable
setmetatable(getfenv(1), {__index = function(t, k) error("undefined global " .. k, 2) end,
                          __newindex = function(t, k) error("new global " .. k, 2) end})
)";

// A field of the table at index read without metamethods, as text.
std::string RawField(lua_State* state, int index, const char* field) {
    // Pushing the key moves a stack-relative table index one slot further from the top, so a
    // negative index such as -1 becomes -2 on the next line; pseudo-indices such as
    // LUA_GLOBALSINDEX are at or below LUA_REGISTRYINDEX and are left as they are.
    lua_pushstring(state, field);
    lua_rawget(state, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
    // Numbers come back in their string form, so a stored 0.5 reads as "0.5"; values lua_tostring
    // cannot convert, such as tables and booleans, read as "?", and an absent field reads as
    // "nil".
    const std::string value = lua_isnil(state, -1) ? "nil" : (lua_tostring(state, -1) ? lua_tostring(state, -1) : "?");
    lua_pop(state, 1);
    return value;
}

// Concatenates two C strings so that a script's text can end with the STRICT prelude.
std::string Joined(const char* first, const char* second) {
    std::string text(first);
    text.append(second);
    return text;
}

class ScriptCallTest : public ::testing::Test {
protected:
    // Destroys scripts from the back until the list is empty; the loop ends only because each
    // Destroy removes its script from GetScripts.
    void TearDown() override {
        while (!LuaScript::GetScripts().empty()) LuaScript::Destroy(LuaScript::GetScripts().back());
    }
    // A script started from the text; its run's status in status.
    LuaScript* Started(const std::string& name, const std::string& text, int32_t* status = nullptr) {
        folder.Write(name, text);
        LuaScript* script = LuaScript::Create();
        // The file is written first so the engine path exists when it is read; SetScript's return
        // value is the run's status, 0 on success.
        const int32_t result = script->SetScript(folder.EnginePath(name).c_str());
        if (status) *status = result;
        return script;
    }
    TestSupport::TempFolder folder;
    TestSupport::MessageBoxRecorder recorder;
};

// Argument pusher for CallGlobal: context points at a lua_Number, which is pushed as the single
// argument, and the return value counts the values pushed.
int32_t PushNumberArgument(lua_State* state, const void* context) {
    lua_pushnumber(state, *static_cast<const lua_Number*>(context));
    return 1;
}

TEST_F(ScriptCallTest, AGlobalCallFindsWhatTheScriptDefinesAndReportsTheRest) {
    LuaScript* script = Started("hooks.lua", Joined(R"(
local coroutine, setmetatable, error = coroutine, setmetatable, error
function Twice(x) return 2 * x end
function Fails() error('refused') end
function Yields() coroutine.yield(1) end
function YieldsDeeper() local t = setmetatable({}, {__index = function() coroutine.yield() end}) return t.x end
)", STRICT));
    lua_State* state = script->GetState();
    // Each row names a global, the result CallGlobal must give and, for failures, text that must
    // appear in the error string left on the stack.
    const struct {
        const char* name;
        Script::CallResult expected;
        const char* message;  // within the error value
    } cases[] = {
        {"Twice", Script::CALL_DONE, nullptr},
        {"Missing", Script::CALL_ABSENT, nullptr},  // its lookup raises
        {"Fails", Script::CALL_FAILED, "refused"},
        {"Yields", Script::CALL_FAILED, "attempt to yield across"},
        {"YieldsDeeper", Script::CALL_FAILED, "attempt to yield across"},
        {"Twice", Script::CALL_DONE, nullptr},  // the thread is still usable
    };
    // Every call runs on the same thread in order, so a failure that left the thread dead or the
    // stack dirty would show in the checks below or in the final Twice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const lua_Number argument = 21;
        // With 21 as the argument, Twice returns 42; Missing is reported as absent because the
        // STRICT __index raises instead of giving nil.
        const Script::CallResult result = Script::CallGlobal(state, c.name, 0, 1, &PushNumberArgument, &argument);
        ASSERT_EQ(result, c.expected);
        if (result == Script::CALL_DONE) {
            EXPECT_EQ(lua_tonumber(state, -1), 42);
            lua_pop(state, 1);
        } else if (result == Script::CALL_FAILED) {
            ASSERT_TRUE(lua_isstring(state, -1));
            EXPECT_NE(std::string(lua_tostring(state, -1)).find(c.message), std::string::npos) << lua_tostring(state, -1);
            lua_pop(state, 1);
        }
        // After any outcome the stack is empty, the thread is not suspended and no call is counted
        // as still running.
        EXPECT_EQ(lua_gettop(state), 0);
        EXPECT_EQ(lua_status(state), 0);
        EXPECT_EQ(Script::GetCallDepth(), 0);
    }
}

TEST_F(ScriptCallTest, AChunkThatYieldsIsAnErrorAndItsThreadRunsLaterCalls) {
    int32_t status = 0;
    // The chunk defines Later and then yields at top level; the run counts as a runtime error and
    // the assignment after the yield never runs.
    LuaScript* script = Started("yields.lua", "function Later() return 'later' end\ncoroutine.yield()\nafter = true\n",
                                &status);
    lua_State* state = script->GetState();
    EXPECT_EQ(status, LUA_ERRRUN);
    // The thread is left at status 0 rather than suspended, and the script is not idle, so
    // functions defined before the yield stay callable.
    EXPECT_EQ(lua_status(state), 0);
    EXPECT_FALSE(script->IsIdle());
    // Empties the stack so the call below starts from a known top.
    lua_settop(state, 0);
    ASSERT_EQ(Script::CallGlobal(state, "Later", 0, 1), Script::CALL_DONE);
    EXPECT_STREQ(lua_tostring(state, -1), "later");
    lua_pop(state, 1);
    // after stays nil: the later call does not resume the rest of the chunk.
    lua_getfield(state, LUA_GLOBALSINDEX, "after");
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 1);
}

TEST_F(ScriptCallTest, ValuesAndGlobalsReachAScriptWhoseGlobalsRefuseThem) {
    // One strict script, and one whose constructors hand back tables that
    // refuse fields.
    LuaScript* strict = Started("strict.lua", STRICT);
    // odd's globals accept new names, but its constructors raise, return a non-table, or return a
    // table whose __newindex raises, so the push helpers must build their tables without relying
    // on them.
    LuaScript* odd = Started("odd.lua", R"(
local refusing = {__newindex = function() error('no fields here') end}
function CreateColor() return setmetatable({}, refusing) end
function CreatePoint() error('no points today') end
function CreateVector() return 5 end
)");
    struct Case {
        const char* what;
        LuaScript* script;
        int32_t (*push)(lua_State* state);
        const char* className;
        const char* field;
        const char* value;
    };
    // Each push must leave one table at index 1 whose raw fields hold the class name and the given
    // component; for the matrix, Ma12 is row 1, column 2 of a row-major array, element 1*3+2 = 5,
    // which holds 6.
    const Case cases[] = {
        {"point, strict", strict, [](lua_State* s) { return PushPoint(s, 3, 4); }, "Point2D", "Y", "4"},
        {"vector, strict", strict, [](lua_State* s) { return PushVector(s, 3, 4); }, "Vector2D", "X", "3"},
        {"colour, strict", strict, [](lua_State* s) { return PushColor(s, 1, 0.5f, 0, 1); }, "Color", "G", "0.5"},
        {"matrix, strict", strict,
         [](lua_State* s) {
             const float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
             return PushMatrix3(s, m);
         },
         "Matrix3", "Ma12", "6"},
        {"colour refusing fields", odd, [](lua_State* s) { return PushColor(s, 1, 0.5f, 0, 1); }, "Color", "R", "1"},
        {"point constructor failing", odd, [](lua_State* s) { return PushPoint(s, 3, 4); }, "Point2D", "X", "3"},
        {"vector constructor giving no table", odd, [](lua_State* s) { return PushVector(s, 3, 4); }, "Vector2D", "Y",
         "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lua_State* state = c.script->GetState();
        lua_settop(state, 0);
        ASSERT_EQ(c.push(state), 1);
        ASSERT_EQ(lua_gettop(state), 1);
        ASSERT_TRUE(lua_istable(state, 1));
        // Raw reads bypass any metatable the script's constructor set, so the check sees the
        // fields actually stored.
        EXPECT_EQ(RawField(state, 1, "className"), c.className);
        EXPECT_EQ(RawField(state, 1, c.field), c.value);
        lua_settop(state, 0);
    }

    // A value crossing from another script is rebuilt on the strict one.
    lua_State* from = odd->GetState();
    lua_State* to = strict->GetState();
    lua_settop(from, 0);
    lua_settop(to, 0);
    lua_createtable(from, 0, 3);
    lua_pushstring(from, "Point2D");
    lua_setfield(from, -2, "className");
    lua_pushnumber(from, 8);
    lua_setfield(from, -2, "X");
    lua_pushnumber(from, 9);
    lua_setfield(from, -2, "Y");
    // CopyLuaValues reads the table built on from and leaves a matching Point2D on top of to,
    // which raw reads at -1 then check.
    ASSERT_EQ(CopyLuaValues(from, to, 0, 1), 1);
    EXPECT_EQ(RawField(to, -1, "className"), "Point2D");
    EXPECT_EQ(RawField(to, -1, "Y"), "9");
    lua_settop(from, 0);
    lua_settop(to, 0);

    // A new global the strict script refuses is not set; the other script
    // takes it.
    for (auto [script, taken] : {std::pair{strict, false}, std::pair{odd, true}}) {
        // Each pass starts with an empty stack and pushes the value that SetGlobal consumes.
        lua_State* state = script->GetState();
        lua_pushstring(state, "given");
        // SetGlobal reports whether the global was set; on the strict script __newindex raises, so
        // it returns false, and either way the stack is empty afterwards.
        EXPECT_EQ(Script::SetGlobal(state, "gift"), taken);
        EXPECT_EQ(lua_gettop(state), 0);
        EXPECT_EQ(RawField(state, LUA_GLOBALSINDEX, "gift"), taken ? "given" : "nil");
    }
    // Failed calls and refused assignments leave no call depth behind.
    EXPECT_EQ(Script::GetCallDepth(), 0);
}

}  // namespace
