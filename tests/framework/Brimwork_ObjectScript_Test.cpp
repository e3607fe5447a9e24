// Game objects' own scripts in the real script engine: attaching a file
// from the scripts folder beside the test program, the hooks and when they
// run, the generic ObjectFunction call, and the "GameObject" rows that hand
// objects and values to scripts.

#include <gtest/gtest.h>
#include <lua.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "ScriptTestSupport.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_CollisionRecords.h"
#include "collision/Collision_DynamicObject.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_NetworkFile.h"
#include "physics/Physics_Force.h"
#include "os/OS_Events.h"
#include "pal/PAL_FileSystem.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_ScriptTable.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_MessageBoxes.h"
#include "support/TestSupport_Objects.h"

namespace {

using Brimwork::GameObject;
using Brimwork::Layer;
using Brimwork::Level;
using FrameworkTest::Records;
using FrameworkTest::ScriptedObject;
using TestSupport::EvalLua;
using TestSupport::LuaGlobal;
using TestSupport::ObjectPtr;
using TestSupport::RunLua;
using Strings = std::vector<std::string>;

// The script engine's main Lua state; every helper of the fixture below works on it.
lua_State* Main() { return Script::GetMainState(); }

// Builds on the script-folder fixture (WriteScript, Folder). Object ids restart for each test, and
// message boxes are recorded rather than shown.
class ObjectScript : public FrameworkTest::ScriptFolderTest {
protected:
    void SetUp() override {
        ScriptFolderTest::SetUp();
        // Runs after the base SetUp, so the ids objects get here start from the reset counter.
        GameObject::ResetIdCounter();
    }

    // Names the object with the global "object" of the main state.
    static void Expose(GameObject* object, const char* global = "object") {
        // PushToLua leaves the object on the stack; lua_setglobal pops it into the named global.
        object->PushToLua(Main());
        lua_setglobal(Main(), global);
    }
    // RunLua gives an empty string on success and the error text otherwise. The ASSERT stops only
    // this helper, not the calling test.
    static void Run(const std::string& text) { ASSERT_EQ(RunLua(Main(), text), "") << text; }
    static std::string Eval(const std::string& chunk) { return EvalLua(Main(), chunk); }

    // A pending quit makes PumpEvents return false, so this tells whether a script error asked the
    // game to end.
    static bool QuitQueued() { return !OS::PumpEvents(); }

    TestSupport::MessageBoxRecorder m_boxes;
};

// The name set here is what scripts read through self:GetName(), e.g. the "first" in "top first".
ObjectPtr<ScriptedObject> NewObject(const char* name) {
    ObjectPtr<ScriptedObject> object(new ScriptedObject());
    object->AddReference();
    object->SetName(name);
    return object;
}

// SetScript only stores the name and loads nothing. RunScript compiles the file, runs its top
// level with self bound to the object, and then calls Constructor once, giving exactly the two
// records and no box or quit.
TEST_F(ObjectScript, RunScriptCompilesTheFileWithSelfSetAndRunsTheConstructorOnce) {
    const std::string name = WriteScript("constructor",
                                         "Record('top', self:GetName())\n"
                                         "function Constructor() Record('Constructor', self:GetName()) end\n");
    ObjectPtr<ScriptedObject> object = NewObject("first");
    Expose(object.get());
    Run("object:SetScript('" + name + "')");
    EXPECT_TRUE(Records().empty()) << "SetScript loads nothing";
    EXPECT_EQ(object->GetScriptEngine(), nullptr);

    Run("object:RunScript()");
    EXPECT_EQ(Records(), (Strings{"top first", "Constructor first"}));
    EXPECT_TRUE(object->IsScriptAttached());
    EXPECT_TRUE(object->IsScriptRunning());
    EXPECT_TRUE(m_boxes.requests.empty());
    EXPECT_FALSE(QuitQueued());
}

// The second attach reuses the code compiled for the first object, even with the file deleted. It
// gets its own engine for globals, while its shared script is the first object's engine.
TEST_F(ObjectScript, ASecondObjectRunsTheSharedCompiledCodeAfterTheFileIsGone) {
    const std::string name = WriteScript("shared", "Record('ran', self:GetName())\n");
    ObjectPtr<ScriptedObject> first = NewObject("first");
    first->SetScriptName(name.c_str());
    first->AttachScript(false);
    ASSERT_EQ(Records(), (Strings{"ran first"}));

    // Once the file is removed, the second attach cannot be reading from disk.
    std::filesystem::remove(Folder() + name);
    ObjectPtr<ScriptedObject> second = NewObject("second");
    second->SetScriptName(name.c_str());
    second->AttachScript(false);
    EXPECT_EQ(Records(), (Strings{"ran first", "ran second"}));
    EXPECT_EQ(second->GetSharedScript(), first->GetScriptEngine());
    EXPECT_NE(second->GetScriptEngine(), first->GetScriptEngine()) << "each object keeps its own globals";
    EXPECT_TRUE(m_boxes.requests.empty());
}

// With the flag off, only Constructor and Destroy run. With it on, the first update also runs
// OnStart, each update passes its 0.5 to Update, and the update after Destroy brings OnEnd instead
// of another Update.
TEST_F(ObjectScript, HooksNeedTheScriptFlagExceptConstructorAndDestroy) {
    const std::string name = WriteScript("hooks",
                                         "function Constructor() Record('Constructor') end\n"
                                         "function OnStart() Record('OnStart') end\n"
                                         "function Update(dt) Record('Update', dt) end\n"
                                         "function OnEnd() Record('OnEnd') end\n"
                                         "function Destroy() Record('Destroy') end\n");
    const struct {
        bool enabled;
        Strings expected;
    } cases[] = {
        {false, {"Constructor", "Destroy"}},
        {true, {"Constructor", "OnStart", "Update 0.5", "Update 0.5", "Destroy", "OnEnd"}},
    };
    for (const auto& c : cases) {
        Records().clear();
        // The layer and object are raw pointers handed to the level. Unload clears them before the
        // next case builds its own.
        Core::SmartPointer<Level> level(new Level());
        auto* layer = new Layer(0.0f);
        level->AddLayer(layer);
        auto* object = new ScriptedObject();
        object->EnableScript(c.enabled);
        object->SetScriptName(name.c_str());
        object->AttachScript(false);
        layer->AddGameObject(object);
        level->UpdateLayers(0.5f);
        level->UpdateLayers(0.5f);
        object->Destroy();
        // The second Destroy must add no second Destroy record.
        object->Destroy();  // once only: no second hook
        level->UpdateLayers(0.5f);
        EXPECT_EQ(Records(), c.expected) << "enabled " << c.enabled;
        level->Unload();
    }
}

// The number after the function name is how many results come back, as the cases show: Many with 2
// gives "1,2" of its three, and 0 or -1 give none. SelfAdd nests a call: 4 + 5 = 9. A missing
// function, a raised error, an unconvertible point, or an object with no script all give zero
// results.
TEST_F(ObjectScript, ObjectFunctionCallsTheObjectsFunctionAndCopiesTheResultsBack) {
    const std::string name = WriteScript("functions",
                                         "function Add(a, b) return a + b end\n"
                                         "function Fails() error('refused') end\n"
                                         "function Point() local p = CreatePoint() p.X = 1 p.Y = 2 return p end\n"
                                         "function BadPoint() return { className = 'Point2D', X = 'x', Y = 1 } end\n"
                                         "function Many() return 1, 2, 3 end\n"
                                         "function SelfAdd() return self:ObjectFunction('Add', 1, 4, 5) end\n");
    ObjectPtr<ScriptedObject> object = NewObject("callee");
    object->SetScriptName(name.c_str());
    object->AttachScript(false);
    ObjectPtr<ScriptedObject> bare = NewObject("bare");
    // The bare object has no script attached, so its call falls into the zero-result path.
    Expose(object.get());
    Expose(bare.get(), "bare");
    const struct {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return tostring(object:ObjectFunction('Add', 1, 2, 3))", "5"},
        {"local p = object:ObjectFunction('Point', 1) return p.className .. p.X .. p.Y", "Point2D12"},
        {"return table.concat({object:ObjectFunction('Many', 2)}, ',')", "1,2"},
        {"return tostring(object:ObjectFunction('SelfAdd', 1))", "9"},
        {"return tostring(select('#', object:ObjectFunction('Add', 0, 2, 3)))", "0"},
        {"return tostring(select('#', object:ObjectFunction('Missing', 1)))", "0"},
        {"return tostring(select('#', object:ObjectFunction('Fails', 1)))", "0"},
        {"return tostring(select('#', object:ObjectFunction('Add', -1, 2, 3)))", "0"},
        // A point whose fields are not numbers cannot cross back: no result
        // instead of an error raised where nothing catches it.
        {"return tostring(select('#', object:ObjectFunction('BadPoint', 1)))", "0"},
        {"return tostring(select('#', bare:ObjectFunction('Add', 1, 2, 3)))", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
    // The object's stack is left as it was found.
    EXPECT_EQ(lua_gettop(object->GetScriptEngine()->GetState()), 0);
}

// A compile error shows exactly one box, captioned "Script Error" with the file name in its text,
// and also queues a quit.
TEST_F(ObjectScript, ACompileErrorShowsScriptErrorAndQuits) {
    const std::string name = WriteScript("broken", "function Constructor( end\n");
    ObjectPtr<ScriptedObject> object = NewObject("broken");
    Expose(object.get());
    Run("object:SetScript('" + name + "') object:RunScript()");
    ASSERT_EQ(m_boxes.requests.size(), 1u);
    EXPECT_EQ(m_boxes.requests[0].caption, "Script Error");
    EXPECT_NE(m_boxes.requests[0].text.find(name), std::string::npos) << m_boxes.requests[0].text;
    EXPECT_TRUE(QuitQueued());
}

TEST_F(ObjectScript, ScriptNamesThatLeaveTheScriptsFolderAttachNothing) {
    // A file one folder up that such a name would reach.
    const std::string outside = "escape_" + std::to_string(getpid()) + ".lua";
    WriteFile(PAL::GetExecutableDirectory().ToStd() + "/Resources/" + outside, "Record('escaped')\n");
    // Parent paths with either separator, a subfolder path, and the names "..", "." and "" are all
    // refused. Records staying empty proves the outside file never ran.
    const std::string names[] = {"../" + outside, "..\\" + outside, "sub/" + outside, "..", ".", ""};
    for (const std::string& name : names) {
        ObjectPtr<ScriptedObject> object = NewObject("named");
        object->SetScriptName(name.c_str());
        object->AttachScript(false);
        EXPECT_EQ(object->GetScriptEngine(), nullptr) << name;
        EXPECT_FALSE(object->IsScriptAttached()) << name;
        // A level's script name comes from saved games too.
        Core::SmartPointer<Level> level(new Level());
        level->SetScriptName(name.c_str());
        level->AttachScript();
        EXPECT_EQ(level->GetScriptEngine(), nullptr) << name;
    }
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(m_boxes.requests.empty());
    EXPECT_FALSE(QuitQueued());
}

// Each row reads its arguments by count and type. A single non-table does nothing, a table or two
// numbers set both coordinates, no argument keeps (6, 7), and SetPositionX changes x alone, giving
// (9, 2).
TEST_F(ObjectScript, RowsReadTheirArgumentsAsTheTableSays) {
    ObjectPtr<ScriptedObject> object = NewObject("rows");
    Expose(object.get());
    const struct {
        const char* chunk;
        float x, y;
    } moves[] = {
        {"object:SetPosition(5)", 0.0f, 0.0f},  // one argument that is not a table
        {"object:SetPosition({X = 3, Y = 4})", 3.0f, 4.0f},
        {"object:SetPosition(6, 7)", 6.0f, 7.0f},
        {"object:SetPosition()", 6.0f, 7.0f},
        {"object:SetOldPosition({X = 1, Y = 2})", 1.0f, 2.0f},
        {"object:SetPositionX(9)", 9.0f, 2.0f},
    };
    for (const auto& m : moves) {
        Run(m.chunk);
        EXPECT_EQ(object->GetPositionX(), m.x) << m.chunk;
        EXPECT_EQ(object->GetPositionY(), m.y) << m.chunk;
    }
    EXPECT_EQ(Eval("local p = object:GetPosition() return p.className .. ' ' .. p.X .. ' ' .. p.Y"), "Point2D 9 2");
    Run("object:SetDirection({X = 0, Y = 1}) object:SetScale(2, 3) object:SetModulationColor({R = 0.5, G = 1, B = 0, A = 1})");
    // The direction (0, 1) becomes a rotation of 90 degrees.
    EXPECT_FLOAT_EQ(object->GetRotationAngle(), 90.0f);
    // Scale comes back as a Vector2D table, whereas position comes back as a Point2D table.
    EXPECT_EQ(Eval("local s = object:GetScale() return s.className .. ' ' .. s.X .. ' ' .. s.Y"), "Vector2D 2 3");
    EXPECT_EQ(Eval("return tostring(object:GetModulationR())"), "0.5");
    Run("object:SetName('renamed') object:SetLifeTime(3) object:SetVisible(false)");
    EXPECT_EQ(Eval("return object:GetName() .. ' ' .. object:GetLifeTime() .. ' ' .. tostring(object:GetVisible())"),
              "renamed 3 false");
    // A missing argument does nothing and gives nothing back.
    EXPECT_EQ(Eval("return tostring(select('#', object:SetName()))"), "0");
    EXPECT_EQ(object->GetName(), "renamed");
}

// Every lookup that has nothing to return gives nil or no result rather than an error. The typed
// rows refuse a camera, a game object or a plain table where mass properties or a force belong.
TEST_F(ObjectScript, ObjectRowsHandOutNilForWhatIsMissingAndRefuseOtherObjects) {
    ObjectPtr<ScriptedObject> object = NewObject("holder");
    ObjectPtr<Brimwork::Camera> camera(new Brimwork::Camera());
    // The camera takes an extra reference, as NewObject does for game objects, before it is
    // mounted.
    camera->AddReference();
    ASSERT_TRUE(object->Mount(camera.get()));
    Expose(object.get());
    // An empty global table, used to check that plain tables are refused where typed objects are
    // expected.
    lua_newtable(Main());
    lua_setglobal(Main(), "plain");
    const struct {
        const char* chunk;
        const char* expected;
    } cases[] = {
        // A mounted camera comes back with the game object's methods only.
        {"local m = object:GetMount(0) return tostring(m.GetName ~= nil and m.SetFOV == nil)", "true"},
        {"return tostring(object:GetMount(1))", "nil"},
        {"return tostring(object:GetMount(-1))", "nil"},
        {"return tostring(object:GetLayer())", "nil"},
        {"return tostring(object:GetCollisionObject())", "nil"},
        {"return tostring(object:GetTileMapCollisionObject())", "nil"},
        {"return tostring(object:GetMountSupport())", "nil"},
        // Only mass properties and forces are taken as such.
        {"return tostring(select('#', object:AddPhysicalProperties(object:GetMount(0), 1)))", "0"},
        {"return tostring(select('#', object:AddPhysicalProperties(plain, 1)))", "0"},
        {"return tostring(select('#', object:AddForce(object)))", "0"},
        {"return tostring(select('#', object:AddForce(plain)))", "0"},
        // Without a body or a collision object the queries answer nothing.
        {"return tostring(select('#', object:GetVelocity()))", "0"},
        {"return tostring(object:GetSpeed())", "0"},
        {"return tostring(object:GetCollidedCircleData(0))", "nil"},
        {"return tostring(object:GetCollidedSpriteData(0, true))", "nil"},
        {"return tostring(select('#', object:GetCollidedSprite(0, false)))", "0"},
        {"return tostring(object:ObjectInCollision())", "false"},
        {"return tostring(object:GetNumberOfCollidedSprites(true))", "0"},
        {"return tostring(#object:GetTileMapNewEntries_UsingBoundingRectangle(255, -1, -1, 0, 0, 0))", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
    // Unmounts the camera so that neither holder still links the other when both are released.
    object->UnMount(camera.get());
}

// Calls GetMassProperties by hand, with no helper, so the raw userdata can be inspected before Lua
// converts it.
TEST_F(ObjectScript, MassPropertiesGivenToAScriptAreFreedWithTheirValue) {
    ObjectPtr<ScriptedObject> object = NewObject("body");
    Expose(object.get());
    lua_getglobal(Main(), "object");
    lua_getfield(Main(), -1, "GetMassProperties");
    // Moves the object below the function, so pcall calls GetMassProperties with the object as
    // self.
    lua_insert(Main(), -2);
    ASSERT_EQ(lua_pcall(Main(), 1, 1, 0), 0);
    const Script::ObjectUserdata* userdata = Script::ToObjectUserdata(Main(), -1);
    ASSERT_NE(userdata, nullptr);
    EXPECT_NE(userdata->release, nullptr) << "the value owns its copy";
    lua_pop(Main(), 1);
    // Without a body the copy holds mass 0.
    EXPECT_EQ(Eval("local m = object:GetMassProperties() return tostring(m:GetMass())"), "0");
    // A full collection runs the release of each mass-properties value this test created.
    lua_gc(Main(), LUA_GCCOLLECT, 0);
}

using Collision2D::CollisionBuffer;

// Rows over the game's engines. The collision rows read the buffer of the
// object's dynamic object, filled here by hand as a pass would fill it.
class EngineRows : public FrameworkTest::EngineGameTest {
protected:
    GameObject* Add(const char* name) {
        Core::SmartPointer<GameObject> object(new GameObject());
        object->SetName(name);
        object->AddCollision(new Collision2D::DynamicObject(), 0);
        EXPECT_NE(object->GetCollisionId(), 0u);
        objects.push_back(object);
        return object.Get();
    }
};

TEST_F(EngineRows, CollisionRowsPassTheirArgumentsToTheQueries) {
    GameObject* agent = Add("agent");
    GameObject* spikes = Add("spikes0");
    CollisionBuffer* buffer = collision->GetCollisionBuffer(agent->GetCollisionId());
    ASSERT_NE(buffer, nullptr);
    // Each contact is written into Current() and then committed by the matching Next call; without
    // that call the query rows would not see it.
    buffer->rectangleContacts.Current().id = static_cast<int32_t>(spikes->GetCollisionId());
    buffer->NextRectangleContact();
    Collision2D::CIR_C& circle = buffer->circleContacts.Current();
    circle.userId = 9;
    circle.numberOfIntersectedPoints = 1;
    circle.myCircleUserId[0] = 3;
    buffer->NextCircleContact();
    Collision2D::TMAP_C& map = buffer->tileMapContacts.Current();
    using FrameworkTest::TileEntry;
    // Three tile entries. The first and third share id 7, and only the third has 1 as its last
    // field, which the 263 case below relies on.
    for (const Collision2D::TMAP_DATA& entry : {TileEntry(7, 1, 2, 4, 0), TileEntry(8, 1, 3, 4, 1), TileEntry(7, 5, 2, 2, 1)})
        map.AddNewEntry(entry);
    buffer->NextTileMapContact();

    lua_State* state = Script::GetMainState();
    agent->PushToLua(state);
    lua_setglobal(state, "agent");
    const struct {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return tostring(agent:GetNumberOfCollidedSprites(false))", "1"},
        {"return tostring(agent:GetNumberOfCollidedSprites(true))", "0"},
        {"return tostring(agent:IsCollidedWithSprite('spikes0', false))", "true"},
        {"return tostring(agent:IsCollidedWithSprite('spikes0', true))", "false"},
        {"return agent:GetCollidedSprite(0, false):GetName()", "spikes0"},
        {"return tostring(select('#', agent:GetCollidedSprite(1, false)))", "0"},
        {"return agent:GetCollidedSpriteData(0, false).className", "BRECT_C"},
        {"return tostring(agent:GetCollidedSpriteData(1, false))", "nil"},
        {"return tostring(agent:ObjectInCollision())", "true"},
        {"return tostring(agent:IsCollidedWithCircle(9)) .. tostring(agent:IsCollidedWithCircle(8))", "truefalse"},
        {"return tostring(agent:IsMyCircleCollided(3)) .. tostring(agent:IsMyCircleCollided(3, 9))", "truetrue"},
        {"return tostring(agent:IsMyCircleCollided(3, 8)) .. tostring(agent:IsMyLineSegmentCollided(3))", "falsefalse"},
        {"return tostring(agent:GetCollidedCircleData(0).userId)", "9"},
        {"return tostring(agent:GetCollidedCircleData(1)) .. tostring(agent:GetCollidedCircleData(-1))", "nilnil"},
        {"return tostring(agent:GetCollidedTileMapData(1))", "nil"},
        {"return table.concat(agent:GetTileMapNewEntries_UsingBoundingRectangle(7, -1, -1, 0, 0, 0), ',')", "0,2"},
        {"return table.concat(agent:GetTileMapNewEntries_UsingBoundingRectangle(255, 1, -1, 0, 0, 0), ',')", "0,1"},
        // The id filter is the low byte of its number.
        {"return table.concat(agent:GetTileMapNewEntries_UsingBoundingRectangle(263, -1, -1, 0, 0, 1), ',')", "2"},
        {"return table.concat(agent:GetTileMapNewEntries_UsingHotSpot(255, 1, -1, -1, 0, 0, 0), ',')", "1,2"},
        {"return table.concat(agent:GetTileMapNewEntries_UsingBoundingRectangle(255, -1, 2, 2, 0, 0), ',')", "2"},
        {"return tostring(select('#', agent:GetTileMapNewEntries_UsingHotSpot(255, 1, -1, -1, 0, 0)))", "0"},
        {"return tostring(agent:GetCollisionObject().SetZCollision ~= nil)", "true"},
    };
    for (const auto& c : cases) EXPECT_EQ(EvalLua(state, c.chunk), c.expected) << c.chunk;
    // Clearing the global keeps Lua from naming the object after the fixture lets it go.
    lua_pushnil(state);
    lua_setglobal(state, "agent");
}

// Cases run in order on one object and build on each other: no body yet, then a body of mass 2,
// then velocity (3, 4). Speed 10 scales it to (6, 8), and direction (0, 2) gives (0, 10). The body
// is removed once, and the second removal fails.
TEST_F(EngineRows, PhysicsRowsSteerTheBody) {
    GameObject* ball = Add("ball");
    lua_State* state = Script::GetMainState();
    ball->PushToLua(state);
    lua_setglobal(state, "ball");
    const struct {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return tostring(ball:SetVelocity({X = 3, Y = 4}))", "false"},  // no body yet
        {"local m = ball:GetMassProperties() m:SetMass(2) m:SetInertia(1) "
         "return tostring(ball:AddPhysicalProperties(m, 0))",
         "true"},
        {"return tostring(ball:AddPhysicalProperties(ball:GetMassProperties(), 0))", "false"},
        {"return tostring(ball:GetMassProperties():GetMass())", "2"},
        {"ball:SetVelocity({X = 3, Y = 4}) local v = ball:GetVelocity() return v.className .. v.X .. ',' .. v.Y",
         "Vector2D3,4"},
        {"ball:SetSpeed(10) local v = ball:GetVelocity() return v.X .. ',' .. v.Y", "6,8"},
        {"return tostring(ball:GetSpeed())", "10"},
        {"ball:SetVelocityDirection({X = 0, Y = 2}) local v = ball:GetVelocity() return v.X .. ',' .. v.Y", "0,10"},
        {"local d = ball:GetVelocityDirection() return d.X .. ',' .. d.Y", "0,1"},
        {"ball:SetAngularVelocity(90) return tostring(ball:GetAngularVelocity())", "90"},
        {"return tostring(ball:GetPhysicsId() ~= 0)", "true"},
        {"return tostring(ball:RemovePhysicalProperties()) .. tostring(ball:RemovePhysicalProperties())", "truefalse"},
        {"return tostring(select('#', ball:GetCenterOfMass()))", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(EvalLua(state, c.chunk), c.expected) << c.chunk;

    // A force that nothing counts yet: refused without a body and left to
    // its maker, taken by the body's engine with one.
    auto* force = new Physics2D::ConstantForce(Math::Vector2D(1.0f, 0.0f), 1.0f);
    force->PushToLua(state);
    lua_setglobal(state, "force");
    EXPECT_EQ(EvalLua(state, "return tostring(ball:AddForce(force))"), "false");
    EXPECT_EQ(force->GetReferenceCount(), 0);
    // The body was removed by the last cases, so one is added again before the force can be
    // accepted.
    EXPECT_EQ(EvalLua(state, "ball:AddPhysicalProperties(ball:GetMassProperties(), 0) "
                             "return tostring(ball:AddForce(force))"),
              "true");
    EXPECT_EQ(force->GetReferenceCount(), 1);
    // The global is dropped before the engine frees the force, so no Lua name outlives it.
    lua_pushnil(state);
    lua_setglobal(state, "force");
    EXPECT_EQ(RunLua(state, "ball:RemoveAllForces()"), "");  // the engine frees it
    lua_pushnil(state);
    lua_setglobal(state, "ball");
}

// ------------------------------------------------ scripts named by a peer

// A creation block that names the script, enabled and attached.
std::vector<uint8_t> BlockNamingScript(const std::string& name) {
    Brimwork::NetworkFile file;
    Brimwork::GameObject plain;
    plain.SetScriptName(Core::String(std::string_view(name)));
    plain.NetworkSave(file);
    std::vector<uint8_t> bytes(file.GetBuffer().GetData(), file.GetBuffer().GetData() + file.GetBuffer().GetSize());
    // The two flags: enabled leads the script part, attached ends it.
    bytes[bytes.size() - 7 - name.size()] = 1;
    bytes.back() = 1;
    return bytes;
}

// A peer's valid script runs Constructor and then the NetworkLoad hook. A peer's script that fails
// to compile is simply left unattached, with no box and no quit, unlike the local failure in
// ACompileErrorShowsScriptErrorAndQuits. The stream reads cleanly in both cases.
TEST_F(ObjectScript, APeersScriptRunsItsConstructorAndNetworkLoadButAPeersBrokenScriptNeverQuits) {
    const std::string good = WriteScript("peer", "function Constructor() Record('Constructor', 'x') end\n"
                                                 "function NetworkLoad() Record('NetworkLoad', 'x') end\n");
    const std::string broken = WriteScript("peerbroken", "function Constructor( end\n");
    {
        const std::vector<uint8_t> bytes = BlockNamingScript(good);
        Brimwork::NetworkFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        ObjectPtr<ScriptedObject> object = NewObject("replica");
        object->NetworkLoad(in);
        EXPECT_FALSE(in.HasFailed());
        EXPECT_TRUE(object->IsScriptAttached());
        EXPECT_EQ(Records(), (Strings{"Constructor x", "NetworkLoad x"}));
    }
    {
        const std::vector<uint8_t> bytes = BlockNamingScript(broken);
        Brimwork::NetworkFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        ObjectPtr<ScriptedObject> object = NewObject("replica");
        object->NetworkLoad(in);
        EXPECT_FALSE(in.HasFailed());
        EXPECT_FALSE(object->IsScriptAttached());
        EXPECT_FALSE(object->IsScriptRunning());
    }
    EXPECT_TRUE(m_boxes.requests.empty());
    EXPECT_FALSE(QuitQueued());
}

}  // namespace
