/*
 * Checks how LuaScript objects go from file to running thread: each script runs on its own thread
 * with its own globals, and falls back to the main state's globals for names it does not set.
 * SetScript compiles and runs a file and records its bytecode and path. Find looks a script up by
 * that exact path, and LoadCompiled runs another script's stored bytecode without reading the file
 * again. Compile failures show a Script Error box and queue the quit event, while runtime failures
 * only return LUA_ERRRUN. The fixture flushes events around each test and destroys every listed
 * script, so recorded boxes and the quit check belong to the current test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "script/Lua_ScriptEngine.h"
#include "os/OS_Events.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_MessageBoxes.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using TestSupport::LuaGlobal;
using TestSupport::RunLua;

// Whether the quit event is queued (taking the queue's events).
bool QuitQueued() { return !OS::PumpEvents(); }

// Script files in a folder of their own; every box is recorded and answered,
// and no quit event is left over from one test to the next.
class LuaScriptTest : public ::testing::Test {
protected:
    void SetUp() override { OS::FlushEvents(); }
    // Destroy must remove each script from GetScripts or this loop never ends; the second flush
    // drops a quit queued by a failing test.
    void TearDown() override {
        while (!LuaScript::GetScripts().empty()) LuaScript::Destroy(LuaScript::GetScripts().back());
        OS::FlushEvents();
    }
    // Writes the script and returns its path as the engine writes paths.
    std::string WriteScript(const std::string& name, const std::string& contents) {
        folder.Write(name, contents);
        return folder.EnginePath(name);
    }
    TestSupport::TempFolder folder;
    TestSupport::MessageBoxRecorder recorder;
};

TEST_F(LuaScriptTest, ScriptsKeepTheirGlobalsApartAndShareTheCommonOnes) {
    // sharedValue is set on the main state before any script exists; the scripts read it through
    // their fallback to the common globals.
    lua_State* main = Script::GetMainState();
    lua_pushstring(main, "early");
    lua_setglobal(main, "sharedValue");

    const std::string a = WriteScript("a.lua", "mine = 'a'\nfunction Who() return mine .. '/' .. sharedValue end\n");
    const std::string b = WriteScript("b.lua", "mine = 'b'\nfunction Who() return mine .. '/' .. sharedValue end\n");
    LuaScript* first = LuaScript::Create();
    LuaScript* second = LuaScript::Create();
    // A new script is idle until a script has been attached.
    EXPECT_TRUE(first->IsIdle());
    ASSERT_EQ(first->SetScript(a.c_str()), 0);
    ASSERT_EQ(second->SetScript(b.c_str()), 0);
    EXPECT_FALSE(first->IsIdle());

    EXPECT_EQ(LuaGlobal(first->GetState(), "mine"), "a");
    EXPECT_EQ(LuaGlobal(second->GetState(), "mine"), "b");
    // Each script's assignment to mine lands in its own globals and never reaches the main state.
    EXPECT_EQ(LuaGlobal(main, "mine"), "nil");

    // A shared global set later is seen by both; each script's own function
    // reads its own variables.
    lua_pushstring(main, "late");
    lua_setglobal(main, "sharedValue");
    // The late value is seen at call time, so the shared global is looked up when Who runs, not
    // when the script starts.
    for (auto [script, expected] : {std::pair{first, "a/late"}, std::pair{second, "b/late"}}) {
        lua_State* state = script->GetState();
        lua_getglobal(state, "Who");
        ASSERT_EQ(lua_pcall(state, 0, 1, 0), 0);
        EXPECT_STREQ(lua_tostring(state, -1), expected);
        lua_pop(state, 1);
    }
    EXPECT_TRUE(recorder.requests.empty());
}

TEST_F(LuaScriptTest, AFileAttachedTwiceIsCompiledOnce) {
    const std::string path = WriteScript("shared.lua", "value = 1\nfunction Twice(x) return 2 * x end\n");
    LuaScript* first = LuaScript::Create();
    // Before any attach, no script is registered under the path.
    ASSERT_EQ(LuaScript::Find(path), nullptr);
    ASSERT_EQ(first->SetScript(path.c_str()), 0);
    EXPECT_FALSE(first->GetBytecode().empty());

    // The file changes on disk: a second object still gets the first compilation.
    WriteScript("shared.lua", "value = 2\n");
    // The rewritten file is not read again: Find returns the script already attached at that path,
    // and LoadCompiled runs that script's stored bytecode.
    LuaScript* template_ = LuaScript::Find(path);
    ASSERT_EQ(template_, first);
    LuaScript* second = LuaScript::Create();
    ASSERT_EQ(second->LoadCompiled(template_), 0);
    EXPECT_FALSE(second->IsIdle());
    // value is 1, from the first compilation, not the 2 now on disk.
    EXPECT_EQ(LuaGlobal(second->GetState(), "value"), "1");
    // A script loaded from another's bytecode keeps no source path, so Find below still returns
    // the first script and not this one.
    EXPECT_TRUE(second->GetSourcePath().empty());
    EXPECT_EQ(second->GetBytecode(), first->GetBytecode());
    lua_getglobal(second->GetState(), "Twice");
    lua_pushnumber(second->GetState(), 21);
    ASSERT_EQ(lua_pcall(second->GetState(), 1, 1, 0), 0);
    EXPECT_EQ(lua_tonumber(second->GetState(), -1), 42);

    // A third object still finds the first script by path.
    EXPECT_EQ(LuaScript::Find(path), first);
    LuaScript* third = LuaScript::Create();
    ASSERT_EQ(third->LoadCompiled(LuaScript::Find(path)), 0);
    EXPECT_EQ(LuaGlobal(third->GetState(), "value"), "1");
}

TEST_F(LuaScriptTest, ACompileErrorShowsScriptErrorAndQueuesTheQuit) {
    struct Case {
        const char* name;
        const char* contents;  // null: no file
        const char* expected;
    } cases[] = {
        {"broken.lua", "x = = 1\n", "broken.lua:1:"},
        {"missing.lua", nullptr, "cannot open"},
        {"late.lua", "a = 1\nb = 2\nif then\n", "late.lua:3:"},
    };
    // Each case clears the recorder and the queue first, so the box count and the quit check
    // belong to it alone.
    for (const Case& c : cases) {
        recorder.requests.clear();
        OS::FlushEvents();
        // Null contents leave the file unwritten, so the engine path points at nothing and the
        // open fails.
        const std::string path = c.contents ? WriteScript(c.name, c.contents) : folder.EnginePath(c.name);
        LuaScript* script = LuaScript::Create();
        EXPECT_NE(script->SetScript(path.c_str()), 0) << c.name;
        ASSERT_EQ(recorder.requests.size(), 1u) << c.name;
        const OS::MessageBoxRequest& box = recorder.requests[0];
        EXPECT_EQ(box.caption, "Script Error");
        // The expected text carries file name and line, so "late.lua:3:" checks that the error
        // points at the third line, the broken if.
        EXPECT_NE(box.text.find(c.expected), std::string::npos) << box.text;
        EXPECT_EQ(box.icon, OS::MessageBoxIcon::Error);
        ASSERT_EQ(box.buttons.size(), 1u);
        EXPECT_EQ(box.buttons[0].code, OS::kMessageBoxOK);
        EXPECT_TRUE(QuitQueued()) << c.name;
        // A failed compile stores no bytecode.
        EXPECT_TRUE(script->GetBytecode().empty());
    }
}

TEST_F(LuaScriptTest, PrecompiledChunksAreRefused) {
    // Compile a chunk with the library itself, as an attacker would.
    lua_State* other = luaL_newstate();
    ASSERT_EQ(luaL_loadstring(other, "compromised = true"), 0);
    std::string bytecode;
    // lua_dump calls the writer with each block of the compiled chunk; appending them gives the
    // whole binary chunk, and returning 0 lets the dump go on.
    lua_dump(
        other,
        [](lua_State*, const void* p, size_t n, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
            return 0;
        },
        &bytecode);
    lua_close(other);
    // Checks the prefix so the cases below really feed a binary chunk.
    ASSERT_EQ(bytecode.compare(0, 4, "\x1bLua"), 0);

    // The chunk is tried bare and after a shebang line, so skipping a first '#' line does not let
    // it through.
    for (const std::string& contents : {bytecode, "#!/usr/bin/lua\n" + bytecode}) {
        recorder.requests.clear();
        OS::FlushEvents();
        const std::string path = WriteScript("compiled.lua", contents);
        LuaScript* script = LuaScript::Create();
        EXPECT_NE(script->SetScript(path.c_str()), 0);
        // compromised stays nil, so no part of the chunk ran.
        EXPECT_EQ(LuaGlobal(script->GetState(), "compromised"), "nil");
        ASSERT_EQ(recorder.requests.size(), 1u);
        EXPECT_EQ(recorder.requests[0].caption, "Script Error");
        EXPECT_NE(recorder.requests[0].text.find("precompiled chunks are not accepted"), std::string::npos);
        EXPECT_TRUE(QuitQueued());
    }

    // The library's own loaders refuse them as well; text still loads.
    LuaScript* script = LuaScript::Create();
    // The file written by the last loop pass still holds the binary chunk, which loadfile, dofile
    // and require read below.
    const std::string compiled = folder.EnginePath("compiled.lua");
    lua_State* state = script->GetState();
    lua_pushlstring(state, bytecode.data(), bytecode.size());
    lua_setglobal(state, "bytes");
    lua_pushstring(state, compiled.c_str());
    lua_setglobal(state, "compiledPath");
    // RunLua gives "" on success; load's reader hands over the bytes once and then nil, which ends
    // the chunk.
    EXPECT_EQ(RunLua(state, R"(
        local f, e1 = loadstring(bytes)
        assert(f == nil and e1:find("precompiled"), "loadstring")
        local given = false
        local g, e2 = load(function() if given then return nil end given = true return bytes end)
        assert(g == nil and e2:find("precompiled"), "load")
        local h, e3 = loadfile(compiledPath)
        assert(h == nil and e3:find("precompiled"), "loadfile")
        assert(not pcall(dofile, compiledPath), "dofile")
        assert(loadstring("return 5")() == 5)
    )"),
              "");
    EXPECT_EQ(LuaGlobal(state, "compromised"), "nil");

    // require reads module files too: a precompiled module is refused, a text
    // module beside it still loads.
    WriteScript("textmodule.lua", "return { answer = 42 }");
    std::string searchPath = folder.EnginePath("?.lua");
    // Backslashes become forward slashes before the path is used as package.path.
    for (char& c : searchPath)
        if (c == '\\') c = '/';
    lua_pushstring(state, searchPath.c_str());
    lua_setglobal(state, "searchPath");
    // find with plain set makes the dot in "nosuchmodule.lua" literal rather than a pattern.
    EXPECT_EQ(RunLua(state, R"(
        package.path = searchPath
        local ok, e = pcall(require, "compiled")
        assert(not ok and e:find("precompiled"), "require: " .. tostring(e))
        assert(require("textmodule").answer == 42, "text module")
        local missing, e2 = pcall(require, "nosuchmodule")
        assert(not missing and e2:find("nosuchmodule.lua", 1, true), "missing: " .. tostring(e2))
    )"),
              "");
    EXPECT_EQ(LuaGlobal(state, "compromised"), "nil");
}

TEST_F(LuaScriptTest, ScriptFilesAreFoundWithBackslashesAndAnyCase) {
    WriteScript("Mover.lua", "#!shebang line is skipped\nloaded = debug.getinfo(1, 'l').currentline\n");
    LuaScript* script = LuaScript::Create();
    // The file is written as Mover.lua but asked for in upper case, and the engine still opens it.
    const std::string enginePath = folder.EnginePath("MOVER.LUA");
    ASSERT_EQ(script->SetScript(enginePath.c_str()), 0);
    EXPECT_EQ(LuaGlobal(script->GetState(), "loaded"), "2");  // line numbers survive the skipped line
    // The source path is kept exactly as given and Find compares against it exactly, so another
    // spelling of the same file is not found.
    EXPECT_EQ(script->GetSourcePath(), enginePath);
    EXPECT_EQ(LuaScript::Find(enginePath), script);
    EXPECT_EQ(LuaScript::Find(folder.EnginePath("Mover.lua")), nullptr);  // exact comparison
}

TEST_F(LuaScriptTest, RuntimeErrorsReturnTheStatusWithoutABox) {
    const std::string path = WriteScript("fails.lua", "before = 1\nerror('boom')\n");
    LuaScript* script = LuaScript::Create();
    EXPECT_EQ(script->SetScript(path.c_str()), LUA_ERRRUN);
    // The assignment before error ran and stays set; a runtime error neither shows a box nor
    // queues the quit.
    EXPECT_EQ(LuaGlobal(script->GetState(), "before"), "1");
    EXPECT_TRUE(recorder.requests.empty());
    EXPECT_FALSE(QuitQueued());
}

TEST_F(LuaScriptTest, ListLifecycle) {
    LuaScript* a = LuaScript::Create();
    LuaScript* b = LuaScript::Create();
    LuaScript* c = LuaScript::Create();
    // Attaching null, by path or by template, returns 0 and leaves the script idle.
    EXPECT_EQ(a->SetScript(nullptr), 0);
    EXPECT_TRUE(a->IsIdle());
    EXPECT_EQ(a->LoadCompiled(nullptr), 0);
    EXPECT_TRUE(a->IsIdle());
    // GetScripts lists scripts in creation order.
    EXPECT_EQ(LuaScript::GetScripts(), (std::vector<LuaScript*>{a, b, c}));
    LuaScript::Destroy(b);
    EXPECT_EQ(LuaScript::GetScripts(), (std::vector<LuaScript*>{a, c}));
    LuaScript::Destroy(b);  // no longer listed: left alone
    LuaScript::Destroy(nullptr);
    // Neither the repeated destroy nor the null one changed the list.
    EXPECT_EQ(LuaScript::GetScripts().size(), 2u);
    EXPECT_STREQ(a->GetClassName(), "Object");
}

TEST_F(LuaScriptTest, ADestroyedScriptReleasesItsThread) {
    lua_State* main = Script::GetMainState();
    // watched has weak keys, so it holds the script's thread only while something else does.
    ASSERT_EQ(RunLua(main, "watched = setmetatable({}, { __mode = 'k' })"), "");
    LuaScript* script = LuaScript::Create();
    // The thread pushes itself and is moved to the main state; lua_insert puts watched below it so
    // lua_settable stores watched[thread] = true, and the pop restores the main stack.
    lua_pushthread(script->GetState());
    lua_xmove(script->GetState(), main, 1);
    lua_getglobal(main, "watched");
    lua_insert(main, -2);
    lua_pushboolean(main, 1);
    lua_settable(main, -3);
    lua_pop(main, 1);
    const char* count = "n = 0 for _ in pairs(watched) do n = n + 1 end";

    // A full collection runs first, so the count reflects only threads still referenced.
    ASSERT_EQ(RunLua(main, std::string("collectgarbage('collect') ") + count), "");
    EXPECT_EQ(LuaGlobal(main, "n"), "1");  // alive while the script lives
    LuaScript::Destroy(script);
    ASSERT_EQ(RunLua(main, std::string("collectgarbage('collect') ") + count), "");
    // After Destroy nothing keeps the thread, so the collection removes its key.
    EXPECT_EQ(LuaGlobal(main, "n"), "0");
}

TEST_F(LuaScriptTest, MathRandomUsesTheEngineGenerator) {
    LuaScript* script = LuaScript::Create();
    lua_State* state = script->GetState();
    ASSERT_EQ(RunLua(state, "math.randomseed(1) a = math.random() b = math.random(10) c = math.random(3, 5)"), "");
    // The generator from state 1 gives 41, 18467, 6334.
    auto value = [](int v) { return static_cast<double>(v % 32767) / 32767.0; };
    // value maps each raw output into [0, 1): a is 41/32767; b is floor(18467/32767*10)+1 =
    // floor(5.636)+1 = 6; c is floor(6334/32767*3)+3 = floor(0.580)+3 = 3.
    lua_getglobal(state, "a");
    EXPECT_EQ(lua_tonumber(state, -1), value(41));
    lua_getglobal(state, "b");
    EXPECT_EQ(lua_tonumber(state, -1), std::floor(value(18467) * 10) + 1);
    lua_getglobal(state, "c");
    EXPECT_EQ(lua_tonumber(state, -1), std::floor(value(6334) * 3) + 3);
    lua_pop(state, 3);
    // A lower bound above the upper raises the interval error, which RunLua returns as text.
    EXPECT_NE(RunLua(state, "math.random(5, 1)").find("interval is empty"), std::string::npos);
}

TEST_F(LuaScriptTest, PreludeConstructors) {
    LuaScript* script = LuaScript::Create();
    // Each prelude constructor returns a new table tagged with className; CreateMatrix starts as
    // the identity; CreateArrayTable stores the arguments after the table at positions 1, 2 and
    // on, leaving nil holes empty, and CreateArrayTableVar fills positions from its arguments the
    // same way.
    EXPECT_EQ(RunLua(script->GetState(), R"(
        assert(CreatePoint().className == "Point2D" and CreateVector().className == "Vector2D")
        assert(CreateColor().className == "Color" and CreateColor() ~= CreateColor())
        local m = CreateMatrix()
        assert(m.Ma00 == 1 and m.Ma11 == 1 and m.Ma22 == 1 and m.Ma01 == 0 and m.Ma21 == 0)
        for _, name in ipairs({"BRECT_C", "CIR_C", "LNS_C", "DGEO_C", "TMAP_C", "TMAP_DATA", "TMAP_DATA_BASE"}) do
            assert(type(_G["Create" .. name]()) == "table", name)
        end
        local t = {}
        CreateArrayTable(t, 1, nil, 3, 4)
        assert(t[1] == 1 and t[2] == nil and t[3] == 3 and t[4] == 4)
        local v = {}
        CreateArrayTableVar(v, "a", "b")
        assert(#v == 2 and v[2] == "b")
    )"),
              "");
}

}  // namespace
