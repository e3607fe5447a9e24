// The engine's calls into the scripts of real objects, levels and emitters,
// written as a script author would write them by habit or by mistake:
// globals that raise when read unset, hooks that yield, objects whose
// scripts call each other in a ring. Each is a script error that the
// engine reports as any other, and the frames go on.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "core/Core_Object.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_ParticleEmitter.h"
#include "script/Lua_ScriptCall.h"
#include "script/Lua_ScriptEngine.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_MessageBoxes.h"
#include "support/TestSupport_Objects.h"

namespace {

using Brimwork::GameObject;
using Brimwork::Layer;
using Brimwork::Level;
using Brimwork::ParticleEmitter;
using FrameworkTest::Records;
using FrameworkTest::ScriptedObject;
using TestSupport::EvalLua;
using TestSupport::LuaGlobal;
using TestSupport::ObjectPtr;
using Strings = std::vector<std::string>;

// The lowest and highest C stack address seen by the scripts' "StackMark".
uintptr_t g_stackLow = UINTPTR_MAX;
uintptr_t g_stackHigh = 0;

int StackMark(lua_State*) {
    volatile char here = 0;
    const auto address = reinterpret_cast<uintptr_t>(&here);
    g_stackLow = std::min(g_stackLow, address);
    g_stackHigh = std::max(g_stackHigh, address);
    return 0;
}

lua_State* Main() { return Script::GetMainState(); }

// The idiom that makes reading an unset global an error. A script's "_G" is
// the shared globals table, so this makes every script's misses raise.
const char* const STRICT = R"(
setmetatable(_G, {__index = function(t, k) error("undefined global " .. k, 2) end})
)";

// The same for the script's own globals alone, which then no longer reach
// the shared ones: the script keeps what it needs of them first.
const char* const OWN_STRICT = R"(
local Record, tostring, error = Record, tostring, error
setmetatable(getfenv(1), {__index = function(t, k) error("undefined global " .. k, 2) end})
)";

// A script that starts with one of the idioms.
std::string Strict(const char* text, const char* idiom = STRICT) {
    std::string script(idiom);
    script.append(text);
    return script;
}

class ScriptCalls : public FrameworkTest::ScriptFolderTest {
protected:
    void SetUp() override {
        ScriptFolderTest::SetUp();
        lua_register(Main(), "StackMark", &StackMark);
    }
    void TearDown() override {
        // The shared globals as they were.
        lua_pushnil(Main());
        lua_setmetatable(Main(), LUA_GLOBALSINDEX);
        ScriptFolderTest::TearDown();
    }

    // A game object running the script, its hooks enabled.
    static ObjectPtr<ScriptedObject> NewObject(const std::string& script) {
        ObjectPtr<ScriptedObject> object(new ScriptedObject());
        object->AddReference();
        object->EnableScript(true);
        object->SetScriptName(script.c_str());
        object->AttachScript(false);
        return object;
    }

    // Sets a global of the object's own script to another engine object.
    static void Introduce(GameObject& object, const char* global, Core::Object& other) {
        lua_State* state = object.GetScriptEngine()->GetState();
        other.PushToLua(state);
        lua_setglobal(state, global);
    }

    TestSupport::MessageBoxRecorder m_boxes;
};

TEST_F(ScriptCalls, StrictGlobalsRunTheirDefinedHooksOnObjectsLevelsAndEmitters) {
    // Each defines some hooks and leaves the others out: a hook whose lookup
    // raises is simply not there.
    const std::string objectScript = WriteScript("strictobject", Strict(R"(
function Constructor() Record('object Constructor') end
function Update(dt) Record('object Update', dt) end
)"));
    const std::string levelScript = WriteScript("strictlevel", Strict(R"(
function Update(dt) Record('level Update', dt) end
)"));
    const std::string emitterScript = WriteScript("strictemitter", Strict(R"(
function Update(dt) Record('emitter Update', dt) end
)"));

    Core::SmartPointer<Level> level(new Level());
    level->SetScriptName(levelScript.c_str());
    level->AttachScript();
    auto* layer = new Layer(0.0f);
    level->AddLayer(layer);
    auto* object = new ScriptedObject();
    object->EnableScript(true);
    object->SetScriptName(objectScript.c_str());
    object->AttachScript(false);
    layer->AddGameObject(object);
    Core::SmartPointer<ParticleEmitter> emitter(new ParticleEmitter());
    emitter->SetScript(Core::String(emitterScript));
    emitter->RunScript();

    level->OnStart();
    for (int frame = 0; frame < 2; ++frame) {
        level->UpdateLayers(0.5f);
        emitter->Update(0.25f);
        Math::Vector2D position(7.0f, 8.0f), direction(1.0f, 0.0f);
        emitter->GetPositionAndDirection(0.25f, position, direction);  // not defined: the outputs stay
        EXPECT_EQ(position, Math::Vector2D(7.0f, 8.0f));
    }
    object->Destroy();
    level->UpdateLayers(0.5f);
    level->OnEnd();

    EXPECT_EQ(Records(), (Strings{"object Constructor", "level Update 0.5", "object Update 0.5", "emitter Update 0.25",
                                  "level Update 0.5", "object Update 0.5", "emitter Update 0.25", "level Update 0.5"}));
    EXPECT_TRUE(m_boxes.requests.empty());
    level->Unload();
}

TEST_F(ScriptCalls, AHookThatYieldsGetsAnErrorAndTheObjectKeepsUpdating) {
    // The first frame's yield is refused, so "after" is never recorded; the
    // later frames try to resume the script's own thread from a coroutine of
    // the script, which must find it running, not suspended.
    const std::string name = WriteScript("yields", R"(
function Update(dt)
    Record('Update')
    if not T then
        T = coroutine.running()
        coroutine.yield()
        Record('after')
    end
    local resumed, message = true, nil
    coroutine.wrap(function() resumed, message = coroutine.resume(T) end)()
    Record('resume', tostring(resumed), message)
    -- The script's own coroutines yield as they always did.
    local counter = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end)
    Record('own', counter() + counter() + counter())
end
)");
    ObjectPtr<ScriptedObject> object = NewObject(name);
    for (int frame = 0; frame < 3; ++frame) object->Update(0.5f);

    EXPECT_EQ(Records(), (Strings{"Update", "Update", "resume false cannot resume normal coroutine", "own 6", "Update",
                                  "resume false cannot resume normal coroutine", "own 6"}));
    lua_State* thread = object->GetScriptEngine()->GetState();
    EXPECT_EQ(lua_status(thread), 0);
    EXPECT_EQ(lua_gettop(thread), 0);
}

TEST_F(ScriptCalls, ARingOfObjectsCallingEachOtherEndsInAnErrorTheFirstCallerCatches) {
    // Every object's "Ping" calls the next object's, after nesting protected
    // calls of its own ("nest" deep); the ring has no end, so only a bound on
    // nested calls stops it: the engine's over all threads, or, for a ring
    // of one or two, the script library's on one thread.
    const std::string name = WriteScript("ring", R"(
deepest = 0
nest = 0
local function Nested(k, n)
    if k == 0 then return nextObject:ObjectFunction('Ping', 1, n + 1) end
    local ok, result = pcall(Nested, k - 1, n)
    if not ok then error(result, 0) end
    return result
end
function Ping(n)
    StackMark()
    if n > deepest then deepest = n end
    return Nested(nest, n)
end
function Update(dt)
    local ok, message = pcall(nextObject.ObjectFunction, nextObject, 'Ping', 1, 1)
    Record(tostring(ok), message)
end
)");
    const struct {
        int size;
        int nest;
        int fewestCalls;  // the ring goes at least this deep
    } rings[] = {{100, 0, Script::MAX_CALL_DEPTH - 1}, {2, 0, 50}, {1, 0, 50}, {100, 90, 5}, {200, 190, 1}};
    for (const auto& r : rings) {
        SCOPED_TRACE(testing::Message() << r.size << " objects nesting " << r.nest);
        Records().clear();
        std::vector<ObjectPtr<ScriptedObject>> ring;
        for (int i = 0; i < r.size; ++i) ring.push_back(NewObject(name));
        for (int i = 0; i < r.size; ++i) {
            Introduce(*ring[i], "nextObject", *ring[(i + 1) % r.size]);
            lua_State* state = ring[i]->GetScriptEngine()->GetState();
            lua_pushnumber(state, r.nest);
            lua_setglobal(state, "nest");
        }

        for (int frame = 0; frame < 2; ++frame) {
            g_stackLow = UINTPTR_MAX;
            g_stackHigh = 0;
            ring[0]->Update(0.5f);
            ASSERT_EQ(Records().size(), static_cast<size_t>(frame + 1));
            EXPECT_EQ(Records().back(), std::string("false ") + Script::CALL_DEPTH_ERROR);
            // The stack the calls may take stays well inside a main thread's
            // default 8 MiB.
            const uintptr_t span = g_stackHigh - g_stackLow;
            std::printf("%d objects nesting %d: C stack between the first and the deepest call: %zu KiB\n", r.size,
                        r.nest, static_cast<size_t>(span / 1024));
            EXPECT_LT(span, 4u * 1024 * 1024);
        }
        int deepest = 0;
        for (const auto& object : ring)
            deepest = std::max(deepest, std::stoi(LuaGlobal(object->GetScriptEngine()->GetState(), "deepest")));
        // The Update hook is the first of the nested calls.
        EXPECT_LE(deepest, Script::MAX_CALL_DEPTH - 1);
        EXPECT_GE(deepest, r.fewestCalls);
        for (const auto& object : ring) EXPECT_EQ(lua_gettop(object->GetScriptEngine()->GetState()), 0);
        EXPECT_EQ(Script::GetCallDepth(), 0);
    }
}

TEST_F(ScriptCalls, TheEnginesOtherCallsIntoAStrictScriptNeverEndTheProcess) {
    const std::string strict = WriteScript("strictcallee", Strict(R"(
function Echo(...) return ... end
function Describe(p) return p.className .. ' ' .. tostring(p.X) .. ' ' .. tostring(p.Y) end
function Wrapped(n) return self:ObjectFunction('Echo', 1, n) end
function Where() local p = self:GetPosition() return p.className .. ' ' .. tostring(p.X) end
function OnClone(source) Record('OnClone', tostring(source ~= nil)) end
function Constructor() Record('Constructor') end
)", OWN_STRICT));
    const std::string caller = WriteScript("caller", R"(
function Call(f, count, ...) return callee:ObjectFunction(f, count, ...) end
)");
    ObjectPtr<ScriptedObject> callee = NewObject(strict);
    ObjectPtr<ScriptedObject> from = NewObject(caller);
    Introduce(*from, "callee", *callee);
    callee->PushToLua(Main());
    lua_setglobal(Main(), "callee");
    from->PushToLua(Main());
    lua_setglobal(Main(), "from");

    const struct {
        const char* what;
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"a function the strict script lacks", "return tostring(select('#', callee:ObjectFunction('Missing', 1)))", "0"},
        {"a value handed over", "return tostring(callee:ObjectFunction('Echo', 1, 42))", "42"},
        // The point is rebuilt on the strict script's thread, where its own
        // "CreatePoint" is unreachable: a plain point arrives.
        {"a point handed over", "return callee:ObjectFunction('Describe', 1, CreatePoint())", "Point2D 0 0"},
        {"a point from another script", "return from:ObjectFunction('Call', 1, 'Describe', 1, CreateVector())",
         "Vector2D 0 0"},
        {"a point from one of its rows", "return callee:ObjectFunction('Where', 1)", "Point2D 0"},
        {"a strict script calling itself", "return tostring(callee:ObjectFunction('Wrapped', 1, 7))", "7"},
        {"a point crossing back", "local p = from:ObjectFunction('Call', 1, 'Echo', 1, CreatePoint()) return p.className",
         "Point2D"},
    };
    for (const auto& c : cases) EXPECT_EQ(EvalLua(Main(), c.chunk), c.expected) << c.what;
    EXPECT_EQ(lua_gettop(callee->GetScriptEngine()->GetState()), 0);

    // An emitter clone sets its managed objects as globals of a script that
    // already forbids new ones.
    const std::string sealed = WriteScript("sealed", R"(
local Record, error = Record, error
function OnClone(source) Record('emitter OnClone') end
local globals = getfenv(1)
setmetatable(globals, {__index = getmetatable(globals).__index,
                       __newindex = function(t, k) error("new global " .. k, 2) end})
)");
    Core::SmartPointer<ParticleEmitter> emitter(new ParticleEmitter());
    emitter->SetScript(Core::String(sealed));
    emitter->RunScript();
    emitter->AddManagedObject(new ParticleEmitter(), Core::String("spare"));
    Core::SmartPointer<ParticleEmitter> clone(static_cast<ParticleEmitter*>(emitter->CreateInstance()));
    EXPECT_EQ(Records().back(), "emitter OnClone");
    EXPECT_EQ(lua_gettop(clone->GetScriptEngine()->GetState()), 0);

    lua_pushnil(Main());
    lua_setglobal(Main(), "callee");
    lua_pushnil(Main());
    lua_setglobal(Main(), "from");
}

}  // namespace
