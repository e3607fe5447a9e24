/*
 * Checks the script tables of the keyboard and the mouse. A fake input source sets raw key states,
 * Update turns them into flags, and PushToLua hands each object to Lua as a global that the chunks
 * query. Every chunk returns one string, so booleans pass through tostring and result counts
 * through select('#', ...).
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>

#include "input/Input_KeyboardImp.h"
#include "input/Input_MouseImp.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_InputSource.h"
#include "support/TestSupport_Objects.h"

using Input::KeyboardImp;
using Input::MouseImp;

namespace {

using TestSupport::FakeInputSource;
using TestSupport::TestWindow;

using Release = TestSupport::ReleaseObject;

class InputScript : public ::testing::Test {
protected:
    // Runs a chunk that returns one string.
    std::string Eval(const char* chunk) { return lua.Eval(chunk); }

    TestSupport::LuaState lua;
    // Declared after lua so that it is set from a state that is already constructed.
    lua_State* L = lua.Get();
};

}  // namespace

TEST_F(InputScript, KeyboardTable) {
    FakeInputSource source;
    std::unique_ptr<KeyboardImp, Release> k(KeyboardImp::Create());
    // One update with nothing held, so the first chunk sees no pressed codes and AnyKey false.
    k->Update();
    k->PushToLua(L);
    lua_setglobal(L, "keyboard");

    EXPECT_EQ(Eval("return select('#', keyboard:GetPressed()) .. tostring(keyboard:AnyKey())"), "0false");
    source.SetKey(0x41, true);
    source.SetKey(0xA0, true);
    // Both keys went down since the last update, so code 53 is pressed and triggered at once, and
    // 53.9 selects the same key. With the second key held, code 53 reads as 65 and 44 as 33.
    k->Update();
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return tostring(keyboard:IsPressed(53)) .. tostring(keyboard:IsTriggered(53.9))", "truetrue"},
        {"return tostring(keyboard:IsDown(53)) .. tostring(keyboard:IsUp(53))", "truefalse"},
        {"return keyboard:GetPressed() .. ',' .. keyboard:GetTriggered()", "53,53"},
        {"return keyboard:GetKeyAsChar(53) .. ',' .. keyboard:GetKeyAsChar(44) .. ',' .. keyboard:GetKeyAsChar(0)",
         "65,33,0"},
        {"return tostring(keyboard:AnyKey())", "true"},
        {"return select('#', keyboard:IsPressed()) .. select('#', keyboard:GetKeyAsChar())", "00"},
        // Codes outside the table, however wild, name no key.
        {"return tostring(keyboard:IsPressed(196)) .. tostring(keyboard:IsPressed(-1)) .. "
         "tostring(keyboard:IsPressed(1e300)) .. tostring(keyboard:IsPressed(0/0)) .. keyboard:GetKeyAsChar(-1e300)",
         "falsefalsefalsefalse0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
}

TEST_F(InputScript, MouseTable) {
    FakeInputSource source;
    std::unique_ptr<MouseImp, Release> m(MouseImp::Create());
    m->SetWindow(TestWindow());
    m->Update();
    // Two updates at rest, so the change below is measured against a settled state and shows as a
    // move and a trigger.
    m->Update();
    source.cursorX = 100 + 30;
    // Chosen so the script reads client position 30,40. The expected y of 40 shows client y
    // counting up from the bottom row, so the screen offset is 719 - 40.
    source.cursorY = 50 + 719 - 40;
    source.SetKey(OS::VK_MBUTTON, true);
    m->Update();
    m->PushToLua(L);
    lua_setglobal(L, "mouse");
    struct Case {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"local p = mouse:GetPosition() return p.className .. p.X .. ',' .. p.Y", "Point2D30,40"},
        {"return mouse:GetPositionX() .. ',' .. mouse:GetPositionY()", "30,40"},
        {"return tostring(mouse:IsInWindow()) .. tostring(mouse:IsMoved()) .. tostring(mouse:IsCursorVisible())",
         "truetruetrue"},
        {"return tostring(mouse:IsPressed(1)) .. tostring(mouse:IsTriggered(1)) .. tostring(mouse:IsDown(1)) .. "
         "tostring(mouse:IsUp(1))",
         "truetruetruefalse"},
        {"return tostring(mouse:IsPressed(0)) .. tostring(mouse:IsPressed(3)) .. select('#', mouse:IsPressed())",
         "falsefalse0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.chunk), c.expected) << c.chunk;
}
