// The "HUD" and "Control" script tables: their rows, and the answers that
// differ from a plain getter or setter.

#include "GuiTestSupport.h"

#include <lua.hpp>

#include "script/Lua_ScriptTable.h"
#include "support/TestSupport_LuaState.h"

namespace {

class GuiScriptTest : public GuiTest::Root {
protected:
    void SetUp() override {
        GuiTest::Root::SetUp();
        lua = std::make_unique<TestSupport::LuaState>();
        state = lua->Get();
        hud->PushToLua(state);
        lua_setglobal(state, "hud");
    }
    void TearDown() override {
        lua.reset();
        GuiTest::Root::TearDown();
    }
    void SetGlobal(const char* name, GUI::Control* control) {
        control->PushToLua(state);
        lua_setglobal(state, name);
    }
    std::string Run(const std::string& text) { return lua->Run(text); }
    std::unique_ptr<TestSupport::LuaState> lua;
    lua_State* state = nullptr;
};

TEST(ScriptTables, RowsInTheirOrder) {
    const std::vector<std::string> control = {
        "SetPosition", "SetPositionX", "SetPositionY", "GetPosition", "GetPositionX", "GetPositionY", "SetWidth",
        "GetWidth", "SetHeight", "GetHeight", "SetControlSize", "GetControlSize", "SetSkin", "GetSkin", "SetText",
        "GetText", "SetVisible", "GetVisible", "SetFont", "GetFont", "SetModulationColor", "GetModulationColor",
        "SetTextModulationColor", "GetTextModulationColor", "SetOpacity", "GetOpacity", "SetEnabled", "GetEnabled",
        "SetName", "GetName", "SetTabStop", "GetTabStop", "SetTabIndex", "GetTabIndex", "Destroy", "GetRectangle",
        "GetClientRectangle", "GetFocused", "SetUserData", "GetUserData", "AddControl", "GetControl", "GetParent",
        "GetControlsCount", "UpdatePosition"};
    const std::vector<std::string> hud = {"ShowCursor", "IsCursorVisible", "AddForm", "GetForm", "IsLoading"};
    const std::vector<std::string> rectangle = {
        "LuaZeroize", "SetPosition", "GetPosition", "SetSize", "GetSize", "SetLeft", "GetLeft", "SetBottom",
        "GetBottom", "SetWidth", "GetWidth", "SetHeight", "GetHeight", "GetRight", "GetTop", "IsInside", "IsValid",
        "Translate", "Intersect"};
    for (const auto& [name, rows] : {std::pair{"Control", control}, std::pair{"HUD", hud}, std::pair{"NRectangle", rectangle}}) {
        const Script::ClassTable* table = Script::FindClassTable(name);
        ASSERT_NE(table, nullptr) << name;
        ASSERT_EQ(table->methodCount, rows.size()) << name;
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(table->methodName(table->methods, i), rows[i]) << name << " row " << i;
    }
}

TEST_F(GuiScriptTest, FormsAndChildrenByIndexAndByName) {
    GUI::Control* first = AddTop("1", 0, 0, 10, 10);
    GUI::Control* second = AddTop("two", 0, 0, 10, 10);
    AddChild(second, "kid", 0, 0, 5, 5);
    SetGlobal("first", first);
    SetGlobal("second", second);
    EXPECT_EQ(Run(R"lua(
        assert(hud:GetForm("1") == second, "a numeric string is an index")
        assert(hud:GetForm(0) == first and hud:GetForm(1.9) == second)
        assert(hud:GetForm("two") == second)
        for _, bad in ipairs({-1, 2, "three", {}}) do
            assert(select("#", hud:GetForm(bad)) == 0, tostring(bad))
        end
        assert(second:GetControl(0):GetName() == "kid" and second:GetControl("kid"):GetParent() == second)
        for _, bad in ipairs({-1, 1, 1000000, "nobody"}) do
            assert(select("#", second:GetControl(bad)) == 0, tostring(bad))
        end
        assert(select("#", first:GetParent()) == 0)
        assert(second:GetControlsCount() == 1)
    )lua"),
              "");
}

TEST_F(GuiScriptTest, UserdataArgumentsMustBeControlsOrEngineObjects) {
    GUI::Control* top = AddTop("top", 0, 0, 10, 10);
    SetGlobal("top", top);
    EXPECT_EQ(Run(R"lua(
        local r = top:GetRectangle()
        top:AddControl(r)
        top:AddControl(io.stdout)
        hud:AddForm(r)
        hud:AddForm()
        top:SetUserData(io.stdout)
        assert(select("#", top:GetUserData()) == 0)
        top:SetUserData(top)
        assert(top:GetUserData() == top)
    )lua"),
              "");
    EXPECT_EQ(top->GetChildCount(), 0);
    EXPECT_EQ(hud->GetForms().size(), 1u);
}

TEST_F(GuiScriptTest, SettersAndEffectiveGetters) {
    GUI::Control* top = AddTop("top", 10, 20, 100, 50);
    GUI::Control* child = AddChild(top, "child", 5, 5, 10, 10);
    SetGlobal("top", top);
    SetGlobal("child", child);
    EXPECT_EQ(Run(R"lua(
        top:SetOpacity(1.5)
        assert(top:GetOpacity() == 1)
        top:SetOpacity(-0.2)
        assert(top:GetOpacity() == 0)
        top:SetOpacity(0.5); child:SetOpacity(0.5)
        assert(child:GetOpacity() == 0.25)
        top:SetVisible(false)
        assert(child:GetVisible() == false, "a visible child of a hidden parent is not visible")
        top:SetVisible(true)
        top:SetPosition(1, 2)
        local p = child:GetPosition()
        assert(p.X == 5 and p.Y == 5)
        top:SetPosition({X = 3, Y = 4})
        top:SetPositionY(7)
        assert(top:GetPositionX() == 3 and top:GetPositionY() == 7)
        local r = child:GetRectangle()
        assert(r:GetLeft() == 8 and r:GetBottom() == 12 and r:GetWidth() == 10)
        r:SetLeft(500)
        assert(child:GetRectangle():GetLeft() == 8, "the rectangle is a copy")
        top:SetControlSize({Width = 30, Height = 40})
        local s = top:GetControlSize()
        assert(s.Width == 30 and s.Height == 40)
        top:SetModulationColor({R = 0.5, G = 0.25, B = 1, A = 0})
        local c = top:GetModulationColor()
        assert(c.R == 0.5 and c.G == 0.25 and c.A == 0 and c.className == "Color")
        top:SetText("hello"); top:SetName("renamed")
        assert(top:GetText() == "hello" and top:GetName() == "renamed")
        top:SetTabIndex(4.7)
        assert(top:GetTabIndex() == 4)
        child:Destroy()
    )lua"),
              "");
    EXPECT_EQ(hud->GetPendingDestroys().size(), 1u);
    EXPECT_NE(Run("top:SetWidth('wide')"), "");
}

}  // namespace
