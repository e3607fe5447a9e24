/*
 * Binds C++ classes to Lua through Script::ScriptTable registrations: each pairs a class name with
 * null-terminated rows of methods and, for Probe, properties that read and write members through
 * converter functions. Probe, SubProbe and Other are Core::Object types pushed by PushToLua under
 * their class name. Counted lies outside that family and is pushed by PushOwnedObject as an owned
 * copy whose lifetime follows its userdata. The fixture creates one script and stores the
 * fixture's objects and CreateCounted as its globals; after each test it destroys the script and
 * runs a full collection on the main state so owned values are released.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/Lua_ScriptEngine.h"
#include "script/Lua_ScriptTable.h"
#include "script/Lua_ScriptValues.h"
#include "support/TestSupport_LuaState.h"

namespace {

using TestSupport::RunLua;

class Probe : public Core::Object {
public:
    int32_t PushToLua(lua_State* state) override { return Core::PushObject(state, this, "Probe"); }
    const char* GetClassName() const override { return "Probe"; }

    // Reports what it sees: the number of arguments and the first one.
    int32_t Touch(lua_State* state) {
        // self is not counted: probe:Touch('first', 2, 3) sees 3 arguments with 'first' at index
        // 1.
        seenArguments = lua_gettop(state);
        seenFirst = lua_tostring(state, 1) ? lua_tostring(state, 1) : "";
        lua_pushnumber(state, seenArguments);
        return 1;
    }
    // Whether argument 1 is a Probe (or a class derived from it).
    int32_t Take(lua_State* state) {
        lua_pushboolean(state, Script::ToObject<Probe>(state, 1) != nullptr);
        return 1;
    }

    float speed = 0;
    int32_t count = 0;
    bool flag = true;
    // Starts at -1 so a test can tell that Touch never ran.
    int32_t seenArguments = -1;
    std::string seenFirst;
};

class SubProbe : public Probe {
public:
    int32_t PushToLua(lua_State* state) override { return Core::PushObject(state, this, "SubProbe"); }
};

class Other : public Core::Object {
public:
    int32_t PushToLua(lua_State* state) override { return Core::PushObject(state, this, "Other"); }
    int32_t Poke(lua_State* state) {
        ++pokes;
        lua_pushnumber(state, pokes);
        return 1;
    }
    int32_t pokes = 0;
};

// A value class outside the object family, handed to scripts as owned copies.
struct Counted {
    // Counts live instances; the owned-value test resets it and reads it after collections.
    static int alive;
    Counted() { ++alive; }
    ~Counted() { --alive; }
    // Collects garbage while running: the userdata must keep the object alive.
    int32_t Collect(lua_State* state) {
        lua_gc(state, LUA_GCCOLLECT, 0);
        lua_pushnumber(state, value);
        return 1;
    }
    int value = 17;
};
int Counted::alive = 0;

// Every row list ends with a null row that marks its end.
const Script::MethodRow<Probe> kProbeMethods[] = {{"Touch", &Probe::Touch}, {"Take", &Probe::Take}, {nullptr, nullptr}};
// Each property row gives the name, the setter, the getter and the member the two act on.
const Script::PropertyRow<Probe> kProbeProperties[] = {
    {"speed", &SetFloatMember, &GetFloatMember, &Script::MemberOf<Probe, &Probe::speed>},
    {"count", &SetIntMember, &GetIntMember, &Script::MemberOf<Probe, &Probe::count>},
    {"flag", &SetBoolMember, &GetBoolMember, &Script::MemberOf<Probe, &Probe::flag>},
    {nullptr, nullptr, nullptr, nullptr}};
Script::ScriptTable<Probe> g_probeTable("Probe", kProbeMethods, kProbeProperties);
// SubProbe gets its own method rows and no property rows.
const Script::MethodRow<SubProbe> kSubProbeMethods[] = {
    {"Touch", &SubProbe::Touch}, {"Take", &SubProbe::Take}, {nullptr, nullptr}};
Script::ScriptTable<SubProbe> g_subProbeTable("SubProbe", kSubProbeMethods);
const Script::MethodRow<Other> kOtherMethods[] = {{"Poke", &Other::Poke}, {nullptr, nullptr}};
Script::ScriptTable<Other> g_otherTable("Other", kOtherMethods);
const Script::MethodRow<Counted> kCountedMethods[] = {{"Collect", &Counted::Collect}, {nullptr, nullptr}};
Script::ScriptTable<Counted> g_countedTable("Counted", kCountedMethods);

// The new Counted goes to PushOwnedObject, and the count drops again only when the collector frees
// the userdata.
int CreateCounted(lua_State* state) { return Script::PushOwnedObject(state, new Counted, "Counted"); }

class ScriptTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        script = LuaScript::Create();
        state = script->GetState();
        SetGlobal("probe", &probe);
        SetGlobal("sub", &sub);
        SetGlobal("other", &other);
        lua_pushcfunction(state, &CreateCounted);
        lua_setglobal(state, "CreateCounted");
    }
    // The script goes first; the full collection on the main state then frees the owned values it
    // held.
    void TearDown() override {
        LuaScript::Destroy(script);
        lua_gc(Script::GetMainState(), LUA_GCCOLLECT, 0);
    }
    // Pushes through the object's own PushToLua, so the global carries that class's metatable.
    void SetGlobal(const char* name, Core::Object* object) {
        object->PushToLua(state);
        lua_setglobal(state, name);
    }

    Probe probe;
    SubProbe sub;
    Other other;
    LuaScript* script = nullptr;
    lua_State* state = nullptr;
};

TEST_F(ScriptTableTest, MethodsSeeTheirFirstRealArgumentAtIndexOne) {
    // Three arguments reach Touch with self removed, and its return value 3 becomes n.
    EXPECT_EQ(RunLua(state, "n = probe:Touch('first', 2, 3)"), "");
    EXPECT_EQ(probe.seenArguments, 3);
    EXPECT_EQ(probe.seenFirst, "first");
    EXPECT_EQ(TestSupport::LuaGlobal(state, "n"), "3");
    EXPECT_EQ(RunLua(state, "probe:Touch()"), "");
    EXPECT_EQ(probe.seenArguments, 0);
    // SubProbe and Other dispatch through their own tables.
    EXPECT_EQ(RunLua(state, "assert(sub:Touch('s') == 1) assert(other:Poke() == 1)"), "");
    EXPECT_EQ(sub.seenFirst, "s");
}

TEST_F(ScriptTableTest, PropertiesReadAndAssignMembers) {
    // count = 7.9 stores 7 and flag = nil stores false.
    EXPECT_EQ(RunLua(state, "probe.speed = 2.5 probe.count = 7.9 probe.flag = nil"), "");
    EXPECT_EQ(probe.speed, 2.5f);
    EXPECT_EQ(probe.count, 7);
    EXPECT_FALSE(probe.flag);
    EXPECT_EQ(RunLua(state, "probe.count = -7.9 probe.flag = 0"), "");
    EXPECT_EQ(probe.count, -7);  // truncated toward zero
    EXPECT_TRUE(probe.flag);     // only nil and false are false
    // A number out of int32 range stores INT32_MIN.
    EXPECT_EQ(RunLua(state, "probe.count = 1e300"), "");
    EXPECT_EQ(probe.count, INT32_MIN);
    EXPECT_EQ(RunLua(state, "probe.count = '12'"), "");  // numeric strings convert as the library converts them
    EXPECT_EQ(probe.count, 12);

    probe.speed = 0.25f;
    probe.count = 9;
    EXPECT_EQ(RunLua(state, R"(
        assert(probe.speed == 0.25 and probe.count == 9 and probe.flag == true)
        assert(probe.unknown == nil and type(probe.Touch) == "function")
    )"),
              "");
    // Assignments of the wrong type or to unknown names raise, and the members keep their earlier
    // values.
    EXPECT_NE(RunLua(state, "probe.speed = 'fast'"), "");
    EXPECT_NE(RunLua(state, "probe.count = {}"), "");
    EXPECT_NE(RunLua(state, "probe.unknown = 1").find("cannot set 'unknown'"), std::string::npos);
    EXPECT_EQ(probe.speed, 0.25f);
    EXPECT_EQ(probe.count, 9);
}

TEST_F(ScriptTableTest, ForeignUserdataIsNeverTakenForAnObject) {
    // Take returns true for a Probe or a SubProbe and false for anything else, including
    // non-userdata values.
    EXPECT_EQ(RunLua(state, R"(
        assert(probe:Take(probe) == true)
        assert(probe:Take(sub) == true, "a derived class is a Probe")
        assert(probe:Take(other) == false, "another class")
        assert(probe:Take(io.stdout) == false, "an io file handle")
        assert(probe:Take(newproxy(true)) == false, "a bare userdata")
        assert(probe:Take(nil) == false and probe:Take(42) == false and probe:Take({}) == false)

        -- Methods called on something that is not their object are refused.
        local ok, message = pcall(probe.Touch, io.stdout)
        assert(not ok and message:find("needs a Probe"), message)
        ok = pcall(other.Poke, probe)
        assert(not ok, "Poke on a Probe")

        -- Even with an engine metatable forced onto it, a foreign userdata stays foreign.
        local file = io.tmpfile()
        debug.setmetatable(file, getmetatable(probe))
        assert(probe:Take(file) == false)
        assert(not pcall(function() return file:Touch() end))
        assert(file.speed == nil)
        assert(not pcall(function() file.speed = 1 end))

        -- And an engine object given another class's metatable is not that class.
        local forged = CreateCounted()
        debug.setmetatable(forged, getmetatable(probe))
        assert(probe:Take(forged) == false)
        assert(not pcall(function() return forged:Touch() end))
    )"),
              "");
    // Touch never ran and Poke never counted, so each refused call stopped before reaching the
    // object.
    EXPECT_EQ(probe.seenArguments, -1);
    EXPECT_EQ(other.pokes, 0);
}

TEST_F(ScriptTableTest, OwnedValuesLiveAsLongAsTheirUserdata) {
    Counted::alive = 0;
    // The temporary Counted runs a full collection inside its own method and still returns 17;
    // kept holds the other one.
    EXPECT_EQ(RunLua(state, "kept = CreateCounted() assert(CreateCounted():Collect() == 17)"), "");
    // Collecting through the main state reaches the script's values as well, leaving only kept
    // alive.
    lua_gc(Script::GetMainState(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(RunLua(state, "kept = nil"), "");
    lua_gc(Script::GetMainState(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(Counted::alive, 0);
}

TEST_F(ScriptTableTest, CoreObjectsPushWithTheirClassMetatable) {
    Core::Object plain;
    // A plain Core::Object pushes as class "Object", converts back to itself and is not taken for
    // a Probe.
    EXPECT_EQ(plain.PushToLua(state), 1);
    EXPECT_EQ(Script::ToObject<Core::Object>(state, -1), &plain);
    EXPECT_EQ(Script::ToObject<Probe>(state, -1), nullptr);
    lua_setglobal(state, "plain");
    // A null object pushes nil and still counts one value.
    EXPECT_EQ(Script::PushObject<Probe>(state, nullptr, "Probe"), 1);
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 1);
    // Pushing probe again gives a value equal to the global already holding it.
    probe.PushToLua(state);
    lua_setglobal(state, "again");
    EXPECT_EQ(RunLua(state, R"(
        assert(tostring(plain):find("^Object: "))
        assert(tostring(probe):find("^Probe: "))
        assert(again == probe and probe ~= sub)
    )"),
              "");
    // A class with no table still travels as an engine object.
    Core::PushObject(state, &plain, "Unlisted");
    EXPECT_EQ(Script::ToObject<Core::Object>(state, -1), &plain);
    lua_pop(state, 1);
}

TEST_F(ScriptTableTest, AStateOfItsOwnGetsTheMetatablesOnDemand) {
    // A state made outside the engine, with only the standard libraries, still gets Probe's
    // metatable when the object is first pushed, and methods and properties work there.
    lua_State* own = luaL_newstate();
    luaL_openlibs(own);
    probe.PushToLua(own);
    EXPECT_EQ(Script::ToObject<Probe>(own, -1), &probe);
    lua_setglobal(own, "probe");
    EXPECT_EQ(RunLua(own, "probe.count = 5 assert(probe:Touch(1) == 1)"), "");
    EXPECT_EQ(probe.count, 5);
    lua_close(own);
}

}  // namespace
