/*
 * Runs Lua chunks through a real Lua state against a physics engine and checks the string each
 * chunk returns. It covers the body list, per-id engine accessors, accuracy and step settings,
 * joints and contacts, body methods, forces and force lists. Eval turns a script error into a
 * string starting with "error:", and a non-string result reads "(not a string)".
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "physics/Physics_Contact.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_JointNail.h"
#include "physics/Physics_PhysicsEngine.h"
#include "support/TestSupport_LuaState.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace Physics2D;
using PhysicsTest::MakeBody;

// A real Lua state with an engine of three bodies (ids 1, 2, 3) in the
// global "engine", body 1 also as "body".
class PhysicsScript : public PhysicsTest::PhysicsFixture {
protected:
    // Scale 15 is why velocities differ between the engine accessors and the body's own getters.
    // The bodies stand at x = 10, 20, 30, all at y = 5.
    void SetUp() override {
        PhysicsFixture::SetUp();
        engine = new PhysicsEngine();
        engine->SetScale(15.0f);
        for (int i = 0; i < 3; ++i) {
            auto made = MakeBody(2.0f, 3.0f);
            made->SetPosition(Math::Vector2D(static_cast<float>(10 * (i + 1)), 5.0f));
            engine->AddRigidBody(made);
        }
        SetGlobal("engine", engine.Get());
        SetGlobal("body", engine->GetRigidBody(1).Get());
    }

    void SetGlobal(const char* name, Core::Object* object) {
        // Each object must push exactly one value before it is stored as a global.
        ASSERT_EQ(object->PushToLua(lua), 1);
        lua_setglobal(lua, name);
    }
    std::string Eval(const std::string& chunk) { return lua.Eval(chunk); }

    TestSupport::LuaState lua;
    Core::SmartPointer<PhysicsEngine> engine;
};

TEST_F(PhysicsScript, BodyListHoldsEveryIdAndNilForFreedOnes) {
    // Expected "3true30": three entries, t[1] is the same body the id lookup gives, and body 3 is
    // at x 30.
    EXPECT_EQ(Eval("local t = engine:GetRigidBodyList() "
                   "return tostring(#t) .. tostring(t[1] == engine:GetRigidBody(1)) .. "
                   "string.format('%g', t[3]:GetPosition().X)"),
              "3true30");
    engine->RemoveRigidBody(2);
    // Removing body 2 leaves a nil hole at t[2]; later ids keep their places.
    EXPECT_EQ(Eval("local t = engine:GetRigidBodyList() return tostring(t[2]) .. tostring(t[3] ~= nil)"), "niltrue");
    // An id without a body reaches the script as nil.
    EXPECT_EQ(Eval("return tostring(engine:GetRigidBody(2)) .. tostring(engine:GetRigidBody(99))"), "nilnil");
}

// Per-id accessors answer 1 or 0; velocities cross scaled; tables passed to
// fill are filled in place.
TEST_F(PhysicsScript, PerIdAccessorsAnswerOneOrZero) {
    uint32_t forceId = 0;
    // Body 1 gets one force, so removing all of its forces answers 1, while the unknown id 7
    // answers 0.
    engine->AddRigidBodyForce(1, new GravityForce(), forceId);
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return engine:RemoveAllRigidBodyForces(1) .. engine:RemoveAllRigidBodyForces(7)", "10"},
        {"return engine:SetRigidBodyVelocity(2, {X = 1, Y = -2}) .. engine:SetRigidBodyVelocity(0, {X = 1, Y = 1})",
         "10"},
        {"local v = {} local r = engine:GetRigidBodyVelocity(2, v) return r .. ':' .. v.X .. ',' .. v.Y", "1:1,-2"},
        {"local v = engine:GetRigidBody(2):GetVelocity() return v.X .. ',' .. v.Y", "15,-30"},
        {"local p = {X = 0} return engine:GetRigidBodyCenterOfMass(3, p) .. ':' .. p.X .. ',' .. p.Y", "1:30,5"},
        {"local p = {X = 0} return engine:GetRigidBodyCenterOfMass(4, p) .. ':' .. p.X", "0:0"},
        {"return engine:SetRigidBodyOrientation(3, 90) .. string.format('%g', engine:GetRigidBody(3):GetOrientation())",
         "190"},
        {"return engine:SetRigidBodyAngularVelocity(3, 45) .. string.format('%.4g', "
         "engine:GetRigidBody(3):GetAngularVelocity())",
         "145"},
        {"return engine:RemoveRigidBodyForce(1, 0) .. engine:RemoveRigidBodyForce(9, 0)", "00"},
        {"local m = body:GetMassProperties() m:SetMass(4) "
         "return engine:SetMassProperties(2, m) .. engine:GetRigidBody(2):GetMassProperties():GetInverseMass()",
         "10.25"},
        {"local m = body:GetMassProperties() m:SetMass(8) "
         "return engine:GetMassProperties(1, m) .. m:GetMass()",
         "12"},
        // Too few values: nothing is done and nothing answered.
        {"return select('#', engine:RemoveAllRigidBodyForces()) .. select('#', engine:SetRigidBodyVelocity(1)) .. "
         "select('#', engine:GetRigidBody()) .. select('#', engine:AddJoint(1, 2))",
         "0000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
    // Removing all forces leaves the slot in place but empty.
    EXPECT_TRUE(engine->GetRigidBody(1)->GetForces().GetSlots()[0] == nullptr);
    // A non-number force id raises a Lua error instead of answering 0.
    EXPECT_EQ(Eval("return engine:RemoveRigidBodyForce(1, 'x')").substr(0, 6), "error:");
}

// "SetAccuracy" truncates toward zero and keeps 10 .. 10000, also for
// negative numbers (which would otherwise ask for four billion sweeps).
TEST_F(PhysicsScript, AccuracyIsTruncatedAndClamped) {
    const struct {
        const char* value;
        uint32_t stored;
    } cases[] = {{"7.9", 10}, {"150.7", 150}, {"-5", 10}, {"20000", 10000}, {"1e12", 10000}, {"0/0", 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(Eval(std::string("engine:SetAccuracy(") + c.value + ") return engine:GetAccuracy()"),
                  std::to_string(c.stored))
            << c.value;
    }
    // The four settings read their number without the count test.
    EXPECT_EQ(Eval("engine:SetAccuracy()").substr(0, 6), "error:");
    // A scale of 0 and a negative maximum step are ignored, keeping 15 and 0.02. The float 0.02
    // prints as 0.019999999552965.
    EXPECT_EQ(Eval("engine:SetScale(0) engine:SetMaximumSimulationStep(-1) "
                   "return engine:GetScale() .. ',' .. engine:GetMaximumSimulationStep()"),
              "15,0.019999999552965");
    // The comparison yields a boolean, so Eval reports that it is not a string.
    EXPECT_EQ(Eval("return engine:GetPlusInfinity() == -engine:GetMinusInfinity()"), "(not a string)");
    // Update(0.05) leaves the step at 0.02, whose inverse is 50.
    EXPECT_EQ(Eval("engine:Update(0.05) return engine:GetSimulationStep() .. ',' .. engine:GetSimulationInverseStep()"),
              "0.019999999552965,50");
}

// Joints and contacts: added from a script they come back as objects of
// the "Joint" and "Contact" tables, refused ones as nil.
TEST_F(PhysicsScript, JointAndContactRows) {
    Core::SmartPointer<JointNail> nail(new JointNail(Math::Vector2D(15, 5), Math::Vector2D(15, 5),
                                                     Math::Vector2D(1, 0), 30.0f, 0.2f));
    Core::SmartPointer<Contact> contact(new Contact(Math::Vector2D(10, 0), Math::Vector2D(0, 1), Math::Vector2D(),
                                                    Math::Vector2D(), 0, 0.3f, 0.5f, 1));
    SetGlobal("nail", nail.Get());
    SetGlobal("contact", contact.Get());
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"local j = engine:AddJoint(1, 2, nail) return tostring(j == nail) .. j:IsActive() .. j:IsLimit()", "false11"},
        {"return tostring(nail:GetBody1() == engine:GetRigidBody(1)) .. tostring(nail:GetBody2() == body)",
         "truefalse"},
        {"nail:SetActive(0) return nail:IsActive() .. nail:IsLimit()", "00"},
        {"nail:SetActive(2) return nail:IsActive()", "1"},
        {"return select('#', nail:SetActive())", "0"},
        {"return tostring(engine:AddJoint(0, 99, nail))", "nil"},
        {"local c = engine:AddContact(3, 0, contact) "
         "return tostring(c:GetBody2() == engine:GetStaticBody()) .. c:IsActive()",
         "true1"},
        {"return tostring(engine:AddContact(1, 2, nail))", "nil"},  // a nail is not a contact
        {"engine:RemoveJoint(nail) engine:RemoveContact(contact) return 'done'", "done"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
    EXPECT_TRUE(engine->GetJoints().empty());
    EXPECT_TRUE(engine->GetContacts().empty());
    // A joint never added has no bodies to give.
    Core::SmartPointer<JointNail> loose(new JointNail());
    SetGlobal("loose", loose.Get());
    EXPECT_EQ(Eval("return tostring(loose:GetBody1()) .. tostring(loose:GetBody2())"), "nilnil");
}

// Bodies in scripts: their own units, angles in degrees, matrices through
// "CreateMatrix", and a mass-properties copy that belongs to the script.
TEST_F(PhysicsScript, BodyTable) {
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"body:SetPosition({X = 4, Y = -2}) local p = body:GetPosition() return p.X .. ',' .. p.Y", "4,-2"},
        {"body:SetPosition(7) local p = body:GetPosition() return p.X .. ',' .. p.Y", "4,-2"},
        {"local m = body:GetMatrix() return m.className .. m.Ma02 .. ',' .. m.Ma12 .. ',' .. m.Ma22", "Matrix34,-2,1"},
        {"body:SetOrientation(90) local r = body:GetRotationMatrix() "
         "return string.format('%.3g,%.3g', r.Ma01, r.Ma10)",
         "-1,1"},
        {"local i = body:GetInverseMatrix() return string.format('%.3g,%.3g', i.Ma02, i.Ma12)", "2,4"},
        {"body:SetVelocity({X = 3, Y = 1}) local v = body:GetVelocity() return v.className .. v.X .. ',' .. v.Y",
         "Vector2D3,1"},
        {"body:SetAngularVelocity(30) return string.format('%.4g', body:GetAngularVelocity())", "30"},
        {"local c = body:GetCenterOfMass() return c.X .. ',' .. c.Y", "4,-2"},
        {"local m = body:GetMassProperties() m:SetMass(10) m:SetCenterOfMass({X = 1, Y = 2}) "
         "local c = m:GetCenterOfMass() "
         "return m:GetMass() .. string.format(',%g,', m:GetInverseMass()) .. body:GetMassProperties():GetMass() .. ',' .. c.Y",
         "10,0.1,2,2"},
        {"local m = body:GetMassProperties() m:SetInertia(4) body:SetMassProperties(m) "
         "return body:GetMassProperties():GetInverseInertia()",
         "0.25"},
        {"return select('#', body:SetData(1)) .. select('#', body:GetData())", "00"},
        {"return body:RemoveAllForces() .. body:RemoveForce(0)", "10"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;

    // The copy outlives the body it came from.
    ASSERT_EQ(lua.Run("kept = body:GetMassProperties()"), "");
    // The engine, the global and the C++ pointer are all let go before collecting, so only the
    // script's copy remains.
    engine->Reset();
    lua_pushnil(lua);
    lua_setglobal(lua, "body");
    engine.Release();
    EXPECT_EQ(Eval("collectgarbage() return kept:GetMass() .. ',' .. kept:GetInverseMass()"), "2,0.5");
}

// Forces and force lists in scripts; a force without a body gives nil.
TEST_F(PhysicsScript, ForceAndForcesTables) {
    Core::SmartPointer<Force> gravity(new GravityForce());
    Core::SmartPointer<Force> constant(new ConstantForce(Math::Vector2D(2, 3), 1.5f));
    SetGlobal("gravity", gravity.Get());
    SetGlobal("constant", constant.Get());
    RigidBody* first = engine->GetRigidBody(1).Get();
    // Body 1's force list goes to Lua as "forces", bound to the same body as "body".
    ASSERT_EQ(first->GetForces().PushToLua(lua), 1);
    lua_setglobal(lua, "forces");
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return tostring(gravity:GetBody())", "nil"},
        {"return body:AddForce(gravity) .. tostring(gravity:GetBody() == body)", "0true"},
        {"gravity:Update(0.02) local f = gravity:GetEvaluatedForce() return string.format('%g,%g', f.X, f.Y)", "0,-19.6"},
        {"return gravity:GetTime() .. ',' .. gravity:GetTimeToLive()", "0.019999999552965,0"},
        {"local v = constant:GetVector() return v.className .. v.X .. ',' .. v.Y .. ',' .. constant:GetTimeToLive()",
         "Vector2D2,3,1.5"},
        {"constant:SetPosition({X = 5, Y = 6}) local p = constant:GetPosition() return p.X .. ',' .. p.Y", "5,6"},
        {"constant:Evaluate(0.1) return constant:GetEvaluatedForce().Y .. ',' .. constant:GetEvaluatedTorque()", "3,0"},
        {"return forces:AddForce(constant) .. tostring(forces:GetBody() == body)", "1true"},
        {"return forces:RemoveForce(1) .. forces:RemoveForce(1) .. forces:RemoveAllForces()", "101"},
        {"return select('#', forces:UpdateForces())", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
}

}  // namespace
