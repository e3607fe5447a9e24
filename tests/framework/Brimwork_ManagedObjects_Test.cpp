// "AddManagedObject" from real scripts attached to the objects of a running
// game (a window under Xvfb, sound on OpenAL Soft's null backend): a holder
// deletes what it is handed outright, so it must not be handed itself, what
// holds it or what it already deletes; anything else it takes as before.
// Without the refusals these frames free an object still in use (the
// sanitizer tree reports it; the other tree usually crashes).

#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "framework/Brimwork_Jukebox.h"
#include "framework/Brimwork_ParticleEmitter.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_Viewport.h"
#include "pal/PAL_FileSystem.h"
#include "script/Lua_ScriptEngine.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_MessageBoxes.h"

namespace {

using Brimwork::GameObject;
using Brimwork::Layer;
using Brimwork::Level;
using Brimwork::ParticleEmitter;
using Brimwork::ParticleSystem;
using FrameworkTest::Log;
using Strings = std::vector<std::string>;

lua_State* Main() { return Script::GetMainState(); }

// Scripts report through the global "Record": its arguments, joined by spaces.
int RecordFromScript(lua_State* state) {
    std::string entry;
    for (int i = 1; i <= lua_gettop(state); ++i) {
        if (i > 1) entry += " ";
        entry += lua_tostring(state, i) ? lua_tostring(state, i) : "?";
    }
    FrameworkTest::Write(entry);
    return 0;
}

void SetGlobal(const char* name, Core::Object* object) {
    if (object)
        object->PushToLua(Main());
    else
        lua_pushnil(Main());
    lua_setglobal(Main(), name);
}

// Objects whose script flag is set, as saved data or a prototype would set it.
template <class Kind>
class Scripted : public Kind {
public:
    void Run(const std::string& script) {
        this->m_scriptEnabled = true;
        this->SetScriptName(script.c_str());
        this->AttachScript(false);
    }
};

// An object handed over and watched: its end is recorded.
class Spare : public GameObject {
public:
    explicit Spare(std::string label) : m_label(std::move(label)) {}
    ~Spare() override { FrameworkTest::Write("gone " + m_label); }

private:
    std::string m_label;
};

// One level: a layer, a viewport and a jukebox, and what the case adds.
class OneLevel : public Brimwork::LevelFactory {
public:
    uint32_t GetLevelCount() override { return 1; }
    Level* CreateLevel(uint32_t) override {
        auto* level = new Level();
        level->AddLayer(new Layer(0.0f));
        level->AddViewport(new Brimwork::Viewport());
        level->SetJukeBox(new Brimwork::JukeBox());
        SetGlobal("level", level);
        if (setUp) setUp(*level);
        return level;
    }
    std::function<void(Level&)> setUp;
};

// What a holder is handed and what becomes of it: refused with the error
// message given, or taken (message null).
struct Case {
    const char* what;
    const char* value;  // a Lua expression in the acting script
    const char* refusal;
};

constexpr const char* ITSELF = "AddManagedObject: an object cannot be handed to itself";
constexpr const char* HOLDS = "AddManagedObject: the object holds its new holder";
constexpr const char* OWNS = "AddManagedObject: the holder already owns the object and deletes it itself";

// An Update hook that records "update <n>" in its n-th frame, hands each
// case's object to the holder (a Lua expression) in a protected call in the
// second, recording "<what> taken" or "<what> refused <message>", and runs
// the given statement in the third.
std::string HandOverScript(const std::vector<Case>& cases, const std::string& holder, const std::string& third = "") {
    std::string text = "CASES = {\n";
    for (const Case& c : cases) text += "  {'" + std::string(c.what) + "', function() return " + c.value + " end},\n";
    text +=
        "}\n"
        "function Update(dt)\n"
        "  n = (n or 0) + 1\n"
        "  Record('update', n)\n"
        "  if n == 2 then\n"
        "    local holder = " +
        holder +
        "\n"
        "    for _, c in ipairs(CASES) do\n"
        "      local ok, message = pcall(holder.AddManagedObject, holder, c[2](), c[1])\n"
        "      if ok then Record(c[1], 'taken') else Record(c[1], 'refused', message) end\n"
        "    end\n"
        "  end\n"
        "  if n == 3 then " +
        third +
        " end\n"
        "end\n";
    return text;
}

Strings Expected(const std::vector<Case>& cases) {
    Strings expected;
    for (const Case& c : cases)
        expected.push_back(std::string(c.what) + (c.refusal ? std::string(" refused ") + c.refusal : " taken"));
    return expected;
}

// The entries of the log that start with one of the prefixes, in order.
Strings EntriesStartingWith(const Strings& prefixes) {
    Strings kept;
    for (const std::string& entry : Log())
        for (const std::string& prefix : prefixes)
            if (entry.rfind(prefix, 0) == 0) kept.push_back(entry);
    return kept;
}

Strings CaseEntries(const std::vector<Case>& cases) {
    Strings prefixes;
    for (const Case& c : cases) prefixes.push_back(std::string(c.what) + " ");
    return EntriesStartingWith(prefixes);
}

::testing::AssertionResult Logged(const std::string& entry) {
    for (const std::string& e : Log())
        if (e == entry) return ::testing::AssertionSuccess() << "in " << ::testing::PrintToString(Log());
    return ::testing::AssertionFailure() << "not in " << ::testing::PrintToString(Log());
}

// "update 1" to "update <count>": the frames a script's Update saw.
Strings Updates(int count) {
    Strings updates;
    for (int i = 1; i <= count; ++i) updates.push_back("update " + std::to_string(i));
    return updates;
}

class ManagedObjects : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        Log().clear();
        GameObject::ResetIdCounter();
        lua_register(Main(), "Record", &RecordFromScript);
    }
    void TearDown() override {
        EXPECT_TRUE(boxes.requests.empty()) << "a script did not compile";
        ShutDown();
        for (const char* name : {"game", "level", "spare", "system", "Record"}) SetGlobal(name, nullptr);
        std::error_code ignored;
        for (const std::string& path : written) std::filesystem::remove(path, ignored);
    }

    // Writes a script into the scripts folder beside the program and answers
    // the name to attach it by.
    std::string WriteScript(const std::string& stem, const std::string& text) {
        const std::string folder = PAL::GetExecutableDirectory().ToStd() + "/Resources/Scripts/";
        std::filesystem::create_directories(folder);
        const std::string name = "managed_" + stem + "_" + std::to_string(getpid()) + ".lua";
        std::ofstream(folder + name, std::ios::binary) << text;
        written.push_back(folder + name);
        return name;
    }

    // The game and its first frame, which builds the level built by build;
    // then the given number of frames of 16 ms.
    void Play(int frames) {
        auto* factory = new OneLevel();
        factory->setUp = build;
        game = new FrameworkTest::SpyGame(factory, 0);
        SetGlobal("game", game.Get());
        FrameworkTest::TestClock::Step() = 16.0;
        game->UpdateFrame();
        for (int i = 0; i < frames; ++i) game->UpdateFrame();
    }
    void ShutDown() {
        if (game) game->Shutdown();
        game.Release();
    }
    // A spare object for the accepted case, named "spare" in the scripts.
    void OfferSpare(const std::string& label) { SetGlobal("spare", new Spare(label)); }

    FrameworkTest::TestClock clock;
    TestSupport::MessageBoxRecorder boxes;  // a script that fails to compile shows one
    std::function<void(Level&)> build;
    Core::SmartPointer<FrameworkTest::SpyGame> game;
    std::vector<std::string> written;
};

// The two mistakes a script author makes by habit: an object handing itself,
// or its own layer, to itself just before it destroys itself. The call
// raises a Lua error that ends the hook (so the object is not destroyed),
// and the object and the layer go on updating in the next frames.
TEST_F(ManagedObjects, AnObjectHandingOverItselfOrItsLayerGetsALuaErrorAndPlayGoesOn) {
    const struct {
        const char* what;
        const char* value;
    } cases[] = {{"itself", "self"}, {"layer", "self:GetLayer()"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log().clear();
        const std::string script = WriteScript(c.what,
                                               "function Update(dt)\n"
                                               "  n = (n or 0) + 1\n"
                                               "  Record('update', n)\n"
                                               "  if n == 2 then self:AddManagedObject(" +
                                                   std::string(c.value) +
                                                   ", 'me') self:Destroy() end\n"
                                                   "end\n");
        GameObject* acting = nullptr;
        build = [&](Level& level) {
            auto* object = new Scripted<GameObject>();
            level.GetLayer(0)->AddGameObject(object);
            object->Run(script);
            acting = object;
        };
        Play(5);
        EXPECT_EQ(EntriesStartingWith({"update "}), Updates(5));
        ASSERT_NE(acting, nullptr);
        EXPECT_FALSE(acting->IsDestroyPending());
        EXPECT_EQ(acting->GetManagedObjectsCount(), 0);
        EXPECT_EQ(game->GetCurrentLevel()->GetLayer(0)->GetGameObjectsCount(), 1);
        ShutDown();
    }
}

// A game object (here a particle system, which owns its emitter) refuses
// itself, its layer, its level, the game and its own emitter, and still
// takes any other object, which goes when the object is detached.
TEST_F(ManagedObjects, AGameObjectRefusesWhatHoldsItAndWhatItOwns) {
    const std::vector<Case> cases = {
        {"itself", "self", ITSELF},
        {"its-layer", "self:GetLayer()", HOLDS},
        {"its-level", "level", HOLDS},
        {"the-game", "game", HOLDS},
        {"its-emitter", "self:GetEmitter()", OWNS},
        {"a-spare", "spare", nullptr},
    };
    const std::string script = WriteScript("object", HandOverScript(cases, "self", "self:Destroy()"));
    OfferSpare("object's spare");
    build = [&](Level& level) {
        auto* system = new Scripted<ParticleSystem>();
        system->SetEmitter(new Brimwork::PointEmitter(Math::Vector2D(0.0f, 0.0f), 0.0f, 360.0f));
        level.GetLayer(0)->AddGameObject(system);
        system->Run(script);
    };
    Play(3);
    EXPECT_EQ(CaseEntries(cases), Expected(cases));
    EXPECT_FALSE(Logged("gone object's spare"));
    game->UpdateFrame();  // the object leaves its layer, and the spare with it
    EXPECT_TRUE(Logged("gone object's spare"));
    EXPECT_EQ(EntriesStartingWith({"update "}), Updates(3));
    EXPECT_EQ(game->GetCurrentLevel()->GetLayer(0)->GetGameObjectsCount(), 0);
    game->UpdateFrame();
}

// A level refuses itself and the game, and its own layer, viewport and
// jukebox, which it lets go itself when it unloads; anything else goes
// when it unloads.
TEST_F(ManagedObjects, ALevelRefusesTheGameAndItsOwnLayersViewportsAndJukebox) {
    const std::vector<Case> cases = {
        {"itself", "self", ITSELF},
        {"the-game", "game", HOLDS},
        {"its-layer", "self:GetLayer(0)", OWNS},
        {"its-viewport", "self:GetViewport(0)", OWNS},
        {"its-jukebox", "self:GetJukeBox()", OWNS},
        {"a-spare", "spare", nullptr},
    };
    const std::string script = WriteScript("level", HandOverScript(cases, "self"));
    OfferSpare("level's spare");
    build = [&](Level& level) {
        level.SetScriptName(script.c_str());
        level.AttachScript();
    };
    Play(4);
    EXPECT_EQ(CaseEntries(cases), Expected(cases));
    EXPECT_EQ(EntriesStartingWith({"update "}), Updates(4));
    EXPECT_FALSE(Logged("gone level's spare"));
    ShutDown();
    EXPECT_TRUE(Logged("gone level's spare"));
}

// An emitter refuses itself, the particle system that owns it and what
// holds that system; anything else goes when the emitter does, with its
// system.
TEST_F(ManagedObjects, AnEmitterRefusesItsParticleSystemAndWhatHoldsIt) {
    const std::vector<Case> cases = {
        {"itself", "self", ITSELF},
        {"its-system", "system", HOLDS},
        {"the-systems-layer", "system:GetLayer()", HOLDS},
        {"its-level", "level", HOLDS},
        {"the-game", "game", HOLDS},
        {"a-spare", "spare", nullptr},
    };
    const std::string script = WriteScript("emitter", HandOverScript(cases, "self", "system:Destroy()"));
    OfferSpare("emitter's spare");
    build = [&](Level& level) {
        auto* system = new ParticleSystem();
        auto* emitter = new ParticleEmitter();
        system->SetEmitter(emitter);
        level.GetLayer(0)->AddGameObject(system);
        SetGlobal("system", system);
        emitter->SetScript(script.c_str());
        emitter->RunScript();
    };
    Play(3);
    EXPECT_EQ(CaseEntries(cases), Expected(cases));
    EXPECT_FALSE(Logged("gone emitter's spare"));
    game->UpdateFrame();  // the system leaves, and its emitter with the spare
    EXPECT_TRUE(Logged("gone emitter's spare"));
    EXPECT_EQ(EntriesStartingWith({"update "}), Updates(3));
    game->UpdateFrame();
}

// The game refuses itself and what it owns that a script can name: its
// level, its physics engine, its keyboard and its mouse. Anything else goes
// when the game shuts down.
TEST_F(ManagedObjects, TheGameRefusesItselfAndWhatItOwns) {
    const std::vector<Case> cases = {
        {"itself", "game", ITSELF},
        {"its-level", "game:GetCurrentLevel()", OWNS},
        {"its-physics-engine", "game:GetPhysicsEngine()", OWNS},
        {"its-keyboard", "game:GetKeyboard()", OWNS},
        {"its-mouse", "game:GetMouse()", OWNS},
        {"a-spare", "spare", nullptr},
    };
    const std::string script = WriteScript("game", HandOverScript(cases, "game"));
    OfferSpare("game's spare");
    build = [&](Level& level) {
        auto* object = new Scripted<GameObject>();
        level.GetLayer(0)->AddGameObject(object);
        object->Run(script);
    };
    Play(4);
    EXPECT_EQ(CaseEntries(cases), Expected(cases));
    EXPECT_EQ(EntriesStartingWith({"update "}), Updates(4));
    EXPECT_FALSE(Logged("gone game's spare"));
    ShutDown();
    EXPECT_TRUE(Logged("gone game's spare"));
}

// Holders handed to holders: one that was handed, directly or down a chain,
// to the object it is now handed is refused, as a holder of it. Out of play:
// the objects are in no layer and no game runs.
TEST(ManagedObjectsChain, AHolderIsNotHandedWhatHoldsItThroughWhatItWasHanded) {
    Log().clear();
    TestSupport::LuaState lua;
    Core::SmartPointer<GameObject> first(new Spare("first"));
    // Each is deleted by the one before it.
    auto* second = new Spare("second");
    auto* third = new Spare("third");
    const struct {
        const char* name;
        GameObject* object;
    } globals[] = {{"first", first.Get()}, {"second", second}, {"third", third}};
    for (const auto& g : globals) {
        g.object->PushToLua(lua);
        lua_setglobal(lua, g.name);
    }
    ASSERT_EQ(lua.Run("first:AddManagedObject(second, 's') second:AddManagedObject(third, 't')"), "");
    const struct {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"second:AddManagedObject(first, 'f')", HOLDS},
        {"third:AddManagedObject(first, 'f')", HOLDS},
        {"third:AddManagedObject(second, 's')", HOLDS},
        {"third:AddManagedObject(third, 't')", ITSELF},
    };
    for (const auto& c : cases) {
        // The message names the line of the call first.
        const std::string message = lua.Run(c.chunk);
        EXPECT_EQ(message, "[string \"" + std::string(c.chunk) + "\"]:1: " + c.error);
    }
    EXPECT_EQ(first->GetManagedObjectsCount(), 1);
    EXPECT_EQ(second->GetManagedObjectsCount(), 1);
    EXPECT_EQ(third->GetManagedObjectsCount(), 0);
    first->Detach();
    EXPECT_EQ(Log(), (Strings{"gone second", "gone third"}));
}

}  // namespace
