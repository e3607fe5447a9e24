// Emitters against the engine's generator: the first draws of a fresh
// generator give positions and directions worked out once by hand from its
// sequence (41, 18467, 6334, ...: the first factor is 41 / 32767), long runs
// give the shapes' distributions, and streams, clones and scripts keep what
// they should. Scripts run in the real interpreter from files beside the
// test program.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "ParticleTestSupport.h"
#include "core/Core_File.h"
#include "core/Core_Random.h"
#include "framework/Brimwork_ParticleEmitter.h"
#include "pal/PAL_FileSystem.h"
#include "script/Lua_ScriptEngine.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Brimwork::ParticleEmitter;
using Core::SmartPointer;
using Math::Vector2D;

// One sample from an emitter: the position and the direction that GetPositionAndDirection wrote.
struct Draw {
    Vector2D position;
    Vector2D direction;
};

// Samples an emitter once with a time step of zero. For the shape kinds each call takes fresh
// draws from the shared generator, so the order of calls across emitters decides which values each
// one gets.
Draw DrawOnce(ParticleEmitter& emitter) {
    Draw d;
    emitter.GetPositionAndDirection(0.0f, d.position, d.direction);
    return d;
}

// Each case must see the generator's first draws, so the generator is seeded only after the
// emitter is built. Any draw the constructor made would then fall before the seed and cannot shift
// the expected values.
TEST(Brimwork_ParticleEmitter, AFreshGeneratorGivesEachKindItsHandComputedFirstDraw) {
    // Factors: r0 = 41/32767, r1 = 18467/32767, r2 = 6334/32767.
    struct Case {
        const char* name;
        std::function<ParticleEmitter*()> make;
        Draw expected;
    };
    // The point case turns its angle into a direction (cos a, sin a). The line case places its
    // point at start + t d, so x = 10 + 100 × 0.0012512589 = 10.125126. The disk's position is r
    // (cos a, sin a) = 0.12512589 × (-0.92124838, -0.38897488), and its direction is that same
    // unit vector.
    const Case cases[] = {
        // angle = 25 + 125 r0 = 25.156406 degrees; 0.43906212 radians.
        {"point 25..150", [] { return new Brimwork::PointEmitter(Vector2D(3.0f, -4.0f), 25.0f, 150.0f); },
         {{3.0f, -4.0f}, {0.90515077f, 0.42509073f}}},
        // t = r0 = 0.0012512589; d = (100, 50); direction (-50, 100) / |d|.
        {"line", [] { return new Brimwork::LineEmitter(Vector2D(10.0f, 20.0f), Vector2D(110.0f, 70.0f)); },
         {{10.125126f, 20.062563f}, {-0.44721360f, 0.89442719f}}},
        // Radius first: r = 100 r0 = 0.12512589; then a = 6.2831855 r1 = 3.5411112.
        {"disk", [] { return new Brimwork::DiskEmitter(Vector2D(0.0f, 0.0f), 100.0f); },
         {{-0.11527202f, -0.048670825f}, {-0.92124838f, -0.38897488f}}},
        // Side first: 3 r0 = 0.0038 rounds to 0, direction (0, -1); then
        // x = 100 r1 = 56.358536, y = 50 r2 = 9.6652117.
        {"filled rectangle", [] { return new Brimwork::FilledRectangleEmitter(0.0f, 0.0f, 100.0f, 50.0f); },
         {{56.358536f, 9.6652117f}, {0.0f, -1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built before SeedRandom, so whatever the constructor draws does not move the sequence
        // the cases expect.
        SmartPointer<ParticleEmitter> emitter(c.make());
        // Seed 1 gives the sequence 41, 18467, 6334 that the expected values were worked from.
        Core::SeedRandom(1);
        const Draw d = DrawOnce(*emitter);
        // EXPECT_FLOAT_EQ allows four units in the last place, so the hand-worked values must
        // agree to about seven significant digits.
        EXPECT_FLOAT_EQ(d.position.x, c.expected.position.x);
        EXPECT_FLOAT_EQ(d.position.y, c.expected.position.y);
        EXPECT_FLOAT_EQ(d.direction.x, c.expected.direction.x);
        EXPECT_FLOAT_EQ(d.direction.y, c.expected.direction.y);
    }
}

TEST(Brimwork_ParticleEmitter, AFreshThreadDrawsTheSameFirstValueWithoutSeeding) {
    // The generator is never seeded: a new thread starts from the same state.
    float first = 0.0f;
    // RandomFloat over 0..32767 scales the first factor back to its raw value: 41/32767 × 32767 =
    // 41. A seed set earlier on this thread does not reach the new thread.
    std::thread([&first] { first = Core::RandomFloat(0.0f, 32767.0f); }).join();
    EXPECT_FLOAT_EQ(first, 41.0f);
}

TEST(Brimwork_ParticleEmitter, CirclesDisksAndFilledRectanglesKeepTheirShape) {
    // A fixed seed makes the 2000 draws repeat, so any failing draw can be replayed.
    Core::SeedRandom(7);
    SmartPointer<ParticleEmitter> circle(new Brimwork::CircleEmitter(Vector2D(0.0f, 0.0f), 100.0f));
    SmartPointer<ParticleEmitter> disk(new Brimwork::DiskEmitter(Vector2D(50.0f, -20.0f), 100.0f));
    SmartPointer<ParticleEmitter> filled(new Brimwork::FilledRectangleEmitter(0.0f, 0.0f, 100.0f, 50.0f));
    float largestDiskDistance = 0.0f;
    // The three emitters take turns on one generator, so each draw of one shape changes the values
    // the next shape receives.
    for (int i = 0; i < 2000; ++i) {
        const Draw c = DrawOnce(*circle);
        // The circle is centred at the origin, so each position's distance from the origin must
        // equal the radius of 100.
        ASSERT_NEAR(std::hypot(c.position.x, c.position.y), 100.0f, 1e-3f);
        // Outward: the direction is the unit vector towards the position.
        ASSERT_NEAR(c.direction.x * 100.0f, c.position.x, 1e-3f);
        ASSERT_NEAR(c.direction.y * 100.0f, c.position.y, 1e-3f);

        const Draw d = DrawOnce(*disk);
        // Offset of the draw from the disk's centre at (50, -20).
        const Vector2D offset(d.position.x - 50.0f, d.position.y + 20.0f);
        const float r = std::hypot(offset.x, offset.y);
        ASSERT_LE(r, 100.0f + 1e-3f);
        largestDiskDistance = std::max(largestDiskDistance, r);
        // Disk directions are unit vectors wherever the point falls.
        ASSERT_NEAR(std::hypot(d.direction.x, d.direction.y), 1.0f, 1e-5f);
        // Very close to the centre a tiny offset gives no reliable angle, so only points more than
        // one unit out are checked. There, offset · direction equals r when the two are aligned,
        // and > 0.999 r keeps them within about 2.6 degrees of each other.
        if (r > 1.0f) {
            ASSERT_GT(offset.x * d.direction.x + offset.y * d.direction.y, 0.999f * r);
        }

        // The first case showed the filled rectangle as x = 100 r and y = 50 r from a corner at
        // the origin, so every position must lie within 0..100 by 0..50.
        const Draw f = DrawOnce(*filled);
        ASSERT_GE(f.position.x, 0.0f);
        ASSERT_LE(f.position.x, 100.0f);
        ASSERT_GE(f.position.y, 0.0f);
        ASSERT_LE(f.position.y, 50.0f);
    }
    // Over 2000 draws, a largest distance beyond 95 shows the disk is filled out to its rim of 100
    // and not to some smaller radius.
    EXPECT_GT(largestDiskDistance, 95.0f);
}

TEST(Brimwork_ParticleEmitter, RectangleSidesAreDrawnOneToTwoToTwoToOneAndFaceOutward) {
    Core::SeedRandom(1);
    // Corner (10, 20), width 100, height 50: the sides lie at y = 20, x = 110, y = 70 and x = 10.
    SmartPointer<ParticleEmitter> rectangle(new Brimwork::RectangleEmitter(10.0f, 20.0f, 100.0f, 50.0f));
    int sides[4] = {0, 0, 0, 0};
    for (int i = 0; i < 12000; ++i) {
        const Draw d = DrawOnce(*rectangle);
        const Vector2D& p = d.position;
        // Each draw must lie exactly on one side and face straight out from it. Side -1 means it
        // matched no side, or it matched one while facing the wrong way.
        int side = -1;
        // Side 0 is the bottom edge y = 20, which faces (0, -1). Sides 1 to 3 go round
        // anticlockwise.
        if (d.direction == Vector2D(0.0f, -1.0f) && p.y == 20.0f) side = 0;
        if (d.direction == Vector2D(1.0f, 0.0f) && p.x == 110.0f) side = 1;
        if (d.direction == Vector2D(0.0f, 1.0f) && p.y == 70.0f) side = 2;
        if (d.direction == Vector2D(-1.0f, 0.0f) && p.x == 10.0f) side = 3;
        // Prints the stray position when a draw fits no side.
        ASSERT_NE(side, -1) << p.x << ", " << p.y;
        ASSERT_TRUE(p.x >= 10.0f && p.x <= 110.0f && p.y >= 20.0f && p.y <= 70.0f);
        ++sides[side];
    }
    // Expected 2000, 4000, 4000, 2000.
    EXPECT_NEAR(sides[0], 2000, 200);
    // A binomial count of 12000 draws at p = 1/3 has a standard deviation of about 51.6, so 250 is
    // nearly five of them. At p = 1/6 the deviation is about 40.8, and 200 is again about five.
    EXPECT_NEAR(sides[1], 4000, 250);
    EXPECT_NEAR(sides[2], 4000, 250);
    EXPECT_NEAR(sides[3], 2000, 200);
}

TEST(Brimwork_ParticleEmitter, NarrowAnglesAndDegenerateLinesGiveTheirLimitingDirections) {
    // With the minimum and maximum angles both 90, the angle is 90 whatever the draw gives.
    SmartPointer<ParticleEmitter> up(new Brimwork::PointEmitter(Vector2D(1.0f, 2.0f), 90.0f, 90.0f));
    const Draw d = DrawOnce(*up);
    // cos of 90 degrees in float is not 0.
    EXPECT_NEAR(d.direction.x, -4.371139e-8f, 1e-9f);
    EXPECT_FLOAT_EQ(d.direction.y, 1.0f);
    // A line of zero length puts its point at the shared end and gives the zero vector as its
    // direction.
    SmartPointer<ParticleEmitter> dot(new Brimwork::LineEmitter(Vector2D(5.0f, 5.0f), Vector2D(5.0f, 5.0f)));
    const Draw l = DrawOnce(*dot);
    EXPECT_EQ(l.position, Vector2D(5.0f, 5.0f));
    EXPECT_EQ(l.direction, Vector2D(0.0f, 0.0f));
    // A base emitter without a script leaves its outputs as they were.
    SmartPointer<ParticleEmitter> plain(new ParticleEmitter());
    Vector2D position(7.0f, 8.0f), direction(9.0f, 10.0f);
    // A non-zero step shows that the time step does not matter to an emitter without a script.
    plain->GetPositionAndDirection(0.1f, position, direction);
    EXPECT_EQ(position, Vector2D(7.0f, 8.0f));
    EXPECT_EQ(direction, Vector2D(9.0f, 10.0f));
}

using ParticleTest::Bytes;
using ParticleTest::ReadWhole;
using ParticleTest::WrittenObject;

TEST(Brimwork_ParticleEmitter, EveryKindSavesLoadsAndClonesItsGeometry) {
    // Six shape kinds and the base emitter, each with distinct geometry, so a field dropped on
    // save or load would change the bytes.
    const std::function<ParticleEmitter*()> makers[] = {
        [] { return new Brimwork::PointEmitter(Vector2D(1.0f, 2.0f), 25.0f, 150.0f); },
        [] { return new Brimwork::LineEmitter(Vector2D(-3.0f, 4.0f), Vector2D(5.0f, 6.0f)); },
        [] { return new Brimwork::CircleEmitter(Vector2D(7.0f, 8.0f), 9.0f); },
        [] { return new Brimwork::DiskEmitter(Vector2D(-7.0f, 8.0f), 19.0f); },
        [] { return new Brimwork::RectangleEmitter(1.0f, 2.0f, 30.0f, 40.0f); },
        [] { return new Brimwork::FilledRectangleEmitter(-1.0f, -2.0f, 3.0f, 4.0f); },
        [] { return new ParticleEmitter(); },
    };
    for (const auto& make : makers) {
        SmartPointer<ParticleEmitter> emitter(make());
        // Failures name the kind that failed.
        SCOPED_TRACE(emitter->GetClassName());
        // WrittenObject goes through the class registry. Writing the loaded object again must give
        // the same bytes, which means every field that is written is also read.
        const std::vector<uint8_t> first = WrittenObject(emitter.Get());
        SmartPointer<ParticleEmitter> loaded = ReadWhole<ParticleEmitter>(first);
        ASSERT_TRUE(loaded);
        EXPECT_STREQ(loaded->GetClassName(), emitter->GetClassName());
        EXPECT_EQ(WrittenObject(loaded.Get()), first);

        // A clone without a script: the same geometry, no script, nothing managed.
        SmartPointer<ParticleEmitter> clone(static_cast<ParticleEmitter*>(emitter->CreateInstance()));
        EXPECT_NE(clone.Get(), emitter.Get());
        EXPECT_EQ(clone->GetScriptEngine(), nullptr);
        EXPECT_EQ(clone->GetManagedObjectsCount(), 0);
        EXPECT_EQ(WrittenObject(clone.Get()), first);
        // The same draws from the same generator state.
        Core::SeedRandom(99);
        const Draw a = DrawOnce(*emitter);
        Core::SeedRandom(99);
        const Draw b = DrawOnce(*clone);
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.direction, b.direction);
    }
    // A damaged block: cut short, the load fails without taking the stream past its end.
    SmartPointer<ParticleEmitter> line(new Brimwork::LineEmitter(Vector2D(1.0f, 1.0f), Vector2D(2.0f, 2.0f)));
    std::vector<uint8_t> bytes = WrittenObject(line.Get());
    // Dropping the last three bytes leaves the final field incomplete.
    bytes.resize(bytes.size() - 3);
    Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Live objects are counted before the read, so anything the reader built before it met the cut
    // must have been freed by the end.
    const int32_t live = Core::Object::GetLiveCount();
    EXPECT_EQ(in.ReadObject(), nullptr);
    EXPECT_TRUE(in.HasFailed());
    EXPECT_EQ(Core::Object::GetLiveCount(), live);
}

// ------------------------------------------------------------- scripts

// A scripts folder beside the test program, removed at the end.
class Brimwork_EmitterScript : public ::testing::Test {
protected:
    // The executable directory uses backslashes in the engine's paths. They are turned into
    // slashes so std::filesystem splits them here. The scripts folder is created if it is absent.
    void SetUp() override {
        std::string base{std::string_view(PAL::GetExecutableDirectory())};
        for (char& c : base) {
            if (c == '\\') c = '/';
        }
        m_folder = std::filesystem::path(base) / "Resources" / "Scripts";
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override {
        // Only the files this test wrote are removed. The shared folder stays.
        for (const std::string& name : m_files) std::filesystem::remove(m_folder / name);
    }
    // A script file of a name unique to this process.
    std::string WriteScript(const std::string& stem, const std::string& text) {
        // The process id in the name keeps test processes that share the executable folder from
        // overwriting each other's scripts.
        const std::string name = stem + "-" + std::to_string(getpid()) + ".lua";
        TestSupport::WriteBytes((m_folder / name).string(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
        m_files.push_back(name);
        return name;
    }
    // Reads a global of the emitter's own Lua state as a string. It dereferences GetScriptEngine,
    // so the emitter must have an engine.
    static std::string Global(ParticleEmitter& emitter, const char* name) {
        return TestSupport::LuaGlobal(emitter.GetScriptEngine()->GetState(), name);
    }

    std::filesystem::path m_folder;
    // Names written by WriteScript, for TearDown to delete.
    std::vector<std::string> m_files;
};

// Tests set the global mode to make GetPositionAndDirection return a point table without Y or
// raise an error. Twice gives two results for ObjectFunction. OnClone records whether a source was
// passed in, and Update records how many steps it was given and the last one.
const char* const SCRIPTED_EMITTER = R"(
constructed = (constructed or 0) + 1
updates = 0
function Constructor() built = 'yes' end
function Update(dt) updates = updates + 1; lastDt = dt end
function GetPositionAndDirection(dt)
    if mode == 'broken' then return {X = 1}, CreateVector() end
    if mode == 'error' then error('no answer') end
    local p = CreatePoint(); p.X = dt * 10; p.Y = 2
    local v = CreateVector(); v.X = 0; v.Y = -1
    return p, v
end
function Twice(x) return x * 2, 'two' end
function OnClone(source) clonedFrom = tostring(source ~= nil) end
)";

TEST_F(Brimwork_EmitterScript, AScriptedEmitterAnswersFromItsScriptAndAnErrorLeavesTheOutputs) {
    SmartPointer<ParticleEmitter> emitter(new ParticleEmitter());
    // Only the bare file name is stored. RunScript looks for it in the scripts folder.
    emitter->SetScript(Core::String(WriteScript("answer", SCRIPTED_EMITTER)));
    emitter->RunScript();
    ASSERT_TRUE(emitter->IsScriptEnabled());
    EXPECT_TRUE(emitter->IsScriptAttached());
    // The script's Constructor has already run by the end of RunScript.
    EXPECT_EQ(Global(*emitter, "built"), "yes");

    Vector2D position, direction;
    // At dt 0.5 the script answers p = (0.5 × 10, 2) = (5, 2) and v = (0, -1).
    emitter->GetPositionAndDirection(0.5f, position, direction);
    EXPECT_EQ(position, Vector2D(5.0f, 2.0f));
    EXPECT_EQ(direction, Vector2D(0.0f, -1.0f));
    emitter->Update(0.25f);
    // Lua's tostring of the step 0.25 comes back as the string "0.25".
    EXPECT_EQ(Global(*emitter, "lastDt"), "0.25");

    // A point without "Y" and a raised error are script errors: the outputs stay.
    for (const char* mode : {"broken", "error"}) {
        // The mode is set directly in the emitter's own state, the state the script's
        // GetPositionAndDirection reads.
        lua_State* state = emitter->GetScriptEngine()->GetState();
        lua_pushstring(state, mode);
        lua_setglobal(state, "mode");
        // A failing call must leave the stack as it found it, with no results or error message
        // left behind.
        const int top = lua_gettop(state);
        // Sentinel values, to show that a failed call writes nothing.
        Vector2D p(-1.0f, -1.0f), d(-2.0f, -2.0f);
        emitter->GetPositionAndDirection(0.5f, p, d);
        EXPECT_EQ(p, Vector2D(-1.0f, -1.0f)) << mode;
        EXPECT_EQ(d, Vector2D(-2.0f, -2.0f)) << mode;
        EXPECT_EQ(lua_gettop(state), top) << mode;
    }

    // A kind with the same script runs its "Update", never its answer.
    SmartPointer<ParticleEmitter> point(new Brimwork::PointEmitter(Vector2D(4.0f, 4.0f), 0.0f, 0.0f));
    // The same file name, so the point runs the same chunk in an engine of its own.
    point->SetScript(emitter->GetScript());
    point->RunScript();
    point->Update(0.1f);
    // The chunk set updates to 0 again in the point's new state, so a single Update makes it 1.
    EXPECT_EQ(Global(*point, "updates"), "1");
    const Draw d = DrawOnce(*point);
    EXPECT_EQ(d.position, Vector2D(4.0f, 4.0f));
    EXPECT_EQ(d.direction, Vector2D(1.0f, 0.0f));
}

TEST_F(Brimwork_EmitterScript, AScriptNameWithAFolderRunsNothing) {
    const std::string name = WriteScript("outside", "function Constructor() built = 'yes' end\n");
    // A backslash path leading up a level, a subfolder with a slash, and a bare "..". None of them
    // may be run.
    for (const std::string& path : {"..\\Scripts\\" + name, "x/" + name, std::string("..")}) {
        SmartPointer<ParticleEmitter> emitter(new ParticleEmitter());
        emitter->SetScript(Core::String(path));
        emitter->RunScript();
        EXPECT_FALSE(emitter->IsScriptEnabled()) << path;
        // Whether or not an engine was made, the file's Constructor must not have run.
        EXPECT_FALSE(emitter->GetScriptEngine() && Global(*emitter, "built") == "yes") << path;
    }
}

TEST_F(Brimwork_EmitterScript, AStreamOfARunningScriptLoadsBackWithTheScriptRestarted) {
    SmartPointer<ParticleEmitter> emitter(new Brimwork::LineEmitter(Vector2D(1.0f, 2.0f), Vector2D(3.0f, 4.0f)));
    emitter->SetScript(Core::String(WriteScript("saved", "function Constructor() started = 'again' end\n"
                                                         "function Save() saved = 'yes' end\n"
                                                         "function Load() loaded = 'yes' end\n")));
    emitter->RunScript();
    // Writing the object calls the script's Save in the running state.
    const std::vector<uint8_t> first = WrittenObject(emitter.Get());
    EXPECT_EQ(Global(*emitter, "saved"), "yes");
    SmartPointer<ParticleEmitter> loaded = ReadWhole<ParticleEmitter>(first);
    ASSERT_TRUE(loaded);
    ASSERT_NE(loaded->GetScriptEngine(), nullptr);
    // Loading starts the script afresh, so its Constructor runs before its Load.
    EXPECT_EQ(Global(*loaded, "started"), "again");
    EXPECT_EQ(Global(*loaded, "loaded"), "yes");
    // The loaded emitter writes the same bytes, script name included.
    EXPECT_EQ(WrittenObject(loaded.Get()), first);
}

TEST_F(Brimwork_EmitterScript, ScriptRowsCallTheScriptCloneAndDraw) {
    SmartPointer<ParticleEmitter> emitter(new Brimwork::PointEmitter(Vector2D(3.0f, 4.0f), 90.0f, 90.0f));
    // A Lua state apart from the emitter's script engine, in which the object's rows are called.
    TestSupport::LuaState lua;
    emitter->PushToLua(lua);
    lua_setglobal(lua, "e");
    // Before any script is attached, ObjectFunction returns no values at all.
    EXPECT_EQ(lua.Eval("return select('#', e:ObjectFunction('Twice', 2, 4))"), "0");  // no script yet
    // Twice doubles 4 and returns 'two' as a second value, joined here as "8 two".
    EXPECT_EQ(lua.Eval("e:SetScript('" + WriteScript("rows", SCRIPTED_EMITTER) + "') e:RunScript() "
                       "local a, b = e:ObjectFunction('Twice', 2, 4) return a .. ' ' .. b"),
              "8 two");
    // The point at (3, 4) with both angles 90 answers from its geometry although a script is
    // attached: position (3, 4) and direction y = sin 90° = 1.
    EXPECT_EQ(lua.Eval("local p, v = e:GetPositionAndDirection(0) return p.X .. ' ' .. p.Y .. ' ' .. v.Y"), "3 4 1");
    // Called without its time step, the row returns nothing.
    EXPECT_EQ(lua.Eval("return select('#', e:GetPositionAndDirection())"), "0");
    // The clone is a point emitter of its own with a script running the same code.
    EXPECT_EQ(lua.Eval("c = e:Clone() local p = c:GetPositionAndDirection(1) return p.X"), "3");
    // The clone is pushed to Lua with the same metatable as the emitter, so it answers the same
    // rows.
    EXPECT_EQ(lua.Eval("return tostring(getmetatable(c) == getmetatable(e))"), "true");
    // Handed over, an object is the emitter's to delete: one the script
    // does not own, and only with a name.
    auto* helper = new Brimwork::LineEmitter();
    helper->PushToLua(lua);
    lua_setglobal(lua, "h");
    EXPECT_EQ(lua.Eval("e:AddManagedObject(h) e:AddManagedObject('h', 'x') e:AddManagedObject(h, 'helper') "
                       "return 'ok'"),
              "ok");
    // Only the last call is counted: the first gives no name, and the second passes a string where
    // an object is needed.
    EXPECT_EQ(emitter->GetManagedObjectsCount(), 1);
}

TEST_F(Brimwork_EmitterScript, AClonedScriptedEmitterRunsItsOwnScriptWithClonesOfTheManagedObjects) {
    SmartPointer<ParticleEmitter> emitter(new Brimwork::DiskEmitter(Vector2D(0.0f, 0.0f), 5.0f));
    emitter->SetScript(Core::String(WriteScript("clone", SCRIPTED_EMITTER)));
    emitter->RunScript();
    // A named managed object, which the clone must copy.
    emitter->AddManagedObject(new Brimwork::PointEmitter(), "helper");
    SmartPointer<ParticleEmitter> clone(static_cast<ParticleEmitter*>(emitter->CreateInstance()));
    ASSERT_NE(clone->GetScriptEngine(), nullptr);
    // The clone runs the script in an engine of its own.
    EXPECT_NE(clone->GetScriptEngine(), emitter->GetScriptEngine());
    EXPECT_TRUE(clone->IsCloneWithScript());
    EXPECT_EQ(clone->GetManagedObjectsCount(), 1);
    // OnClone ran only in the clone's state, and it was given a source.
    EXPECT_EQ(Global(*clone, "clonedFrom"), "true");
    EXPECT_EQ(Global(*emitter, "clonedFrom"), "nil");
    // The clone's script can reach its copy of the managed object through the global named by the
    // object's name.
    EXPECT_NE(Global(*clone, "helper"), "nil");
    clone->Update(0.5f);
    EXPECT_EQ(Global(*clone, "lastDt"), "0.5");
    // Updating the clone leaves the source's state untouched.
    EXPECT_EQ(Global(*emitter, "lastDt"), "nil");
}

}  // namespace
