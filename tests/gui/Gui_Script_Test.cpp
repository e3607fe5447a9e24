// The "HUD" and "Control" script tables: their rows, and the answers that
// differ from a plain getter or setter.

#include "GuiTestSupport.h"

#include <lua.hpp>

#include <algorithm>

#include "gui/Gui_Button.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_RadioButton.h"
#include "script/Lua_ScriptTable.h"
#include "support/TestSupport_LuaState.h"

namespace {

// Adds a Lua state to the GUI root fixture, with the root bound to the script global "hud", so
// each test can hand controls to scripts and check both sides.
class GuiScriptTest : public GuiTest::Root {
protected:
    void SetUp() override {
        GuiTest::Root::SetUp();
        lua = std::make_unique<TestSupport::LuaState>();
        state = lua->Get();
        hud->PushToLua(state);
        lua_setglobal(state, "hud");
    }
    // The Lua state is closed first, while the root and its controls still exist; only then does
    // the root's own teardown run.
    void TearDown() override {
        lua.reset();
        GuiTest::Root::TearDown();
    }
    // Pushes the control's script value and names it, so scripts reach the same control the test
    // holds.
    void SetGlobal(const char* name, GUI::Control* control) {
        control->PushToLua(state);
        lua_setglobal(state, name);
    }
    std::string Run(const std::string& text) { return lua->Run(text); }
    std::unique_ptr<TestSupport::LuaState> lua;
    lua_State* state = nullptr;
};

// Each class table must list exactly these method names in this order; the position of each name
// in its table is checked, not just its presence.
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
    // The derived tables: their own rows, then the control's rows they do
    // not replace, in the control's order.
    auto controlRowsWithout = [&control](std::initializer_list<const char*> replaced) {
        std::vector<std::string> rows;
        for (const std::string& row : control)
            if (std::find(replaced.begin(), replaced.end(), row) == replaced.end()) rows.push_back(row);
        return rows;
    };
    // A form's 22 own rows come first, then the control's 45 less the four it replaces, 63 in all.
    // UpdatePosition is among the dropped rows and is not one of the form's own, so a form has
    // none.
    std::vector<std::string> form = {
        "Close", "SetPosition", "SetOpacity", "SetVisible", "SetModal", "GetModal", "SetShowOnlyControls",
        "GetShowOnlyControls", "SetPicture", "GetPicture", "SetInactiveModulationColor", "GetInactiveModulationColor",
        "SetCloseButtonVisible", "GetCloseButtonVisible", "SetCaptionHeight", "GetCaptionHeight",
        "SetBottomBorderHeight", "GetBottomBorderHeight", "SetLeftBorderWidth", "GetLeftBorderWidth",
        "SetRightBorderWidth", "GetRightBorderWidth"};
    for (const std::string& row : controlRowsWithout({"SetPosition", "SetVisible", "SetOpacity", "UpdatePosition"}))
        form.push_back(row);
    const std::vector<std::string> buttonOwn = {"SetModulationColor", "SetPosition", "SetOpacity", "SetVisible",
                                                "SetEnabled"};
    // Button and radio button both replace these six, leaving 39 inherited rows. The button's 5
    // own rows, then UpdatePosition, then these make 45. The radio button puts UpdatePosition
    // first and adds its two checked rows, for 47.
    const std::vector<std::string> inherited = controlRowsWithout(
        {"SetModulationColor", "SetPosition", "SetOpacity", "SetVisible", "SetEnabled", "UpdatePosition"});
    std::vector<std::string> button = buttonOwn;
    button.push_back("UpdatePosition");
    button.insert(button.end(), inherited.begin(), inherited.end());
    std::vector<std::string> radio = {"UpdatePosition"};
    radio.insert(radio.end(), buttonOwn.begin(), buttonOwn.end());
    radio.insert(radio.end(), {"SetChecked", "GetChecked"});
    radio.insert(radio.end(), inherited.begin(), inherited.end());
    // Checking the sizes first catches a slip in the list arithmetic above before any table is
    // compared.
    ASSERT_EQ(form.size(), 63u);
    ASSERT_EQ(button.size(), 45u);
    ASSERT_EQ(radio.size(), 47u);
    for (const auto& [name, rows] : {std::pair{"Control", control}, std::pair{"HUD", hud}, std::pair{"NRectangle", rectangle},
                                     std::pair{"Form", form}, std::pair{"Button", button}, std::pair{"RadioButton", radio}}) {
        // Tables are looked up by their script class name; a missing one stops the test, since its
        // rows cannot be read.
        const Script::ClassTable* table = Script::FindClassTable(name);
        ASSERT_NE(table, nullptr) << name;
        ASSERT_EQ(table->methodCount, rows.size()) << name;
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(table->methodName(table->methods, i), rows[i]) << name << " row " << i;
    }
}

// GetForm and GetControl take an index or a name. The numeric string "1" and 1.9 both count as
// index 1. An index out of range or an unknown name returns no values at all rather than nil, and
// a top-level control returns no parent.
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

// Adding a rectangle, a foreign userdata or nothing as a control or form raises no error and
// changes nothing, so the root keeps one form and top keeps no children. Foreign userdata set as
// user data reads back as no value, while a control reads back as itself.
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

// Opacity is clamped to 0..1, and a child's is multiplied by its parent's: 0.5 × 0.5 = 0.25.
// Visibility follows the parent. GetPosition stays relative (child at 5, 5), while GetRectangle is
// placed: parent at (3, 7) plus (5, 5) gives left 8, bottom 12. A tab index of 4.7 becomes 4.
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
    // Destroy from the script queues the child on the root's pending list, which holds one entry
    // afterwards.
    EXPECT_EQ(hud->GetPendingDestroys().size(), 1u);
    // A string where a width is needed raises an error.
    EXPECT_NE(Run("top:SetWidth('wide')"), "");
}

// In the script, a button has no SetChecked and calling it fails, and a form has no
// UpdatePosition. The form's close button is its control 0, so the first added button is control
// 1, and hiding the close button hides control 0.
TEST_F(GuiScriptTest, FormsButtonsAndRadioButtonsAnswerTheirOwnRows) {
    if (!GuiTest::HaveGeneratedSkins()) GTEST_SKIP() << "the generated resources are not built";
    auto* form = CORE_NEW GUI::Form();
    hud->AddForm(form);
    auto* button = CORE_NEW GUI::Button();
    form->AddControl(button);
    auto* radio = CORE_NEW GUI::RadioButton();
    form->AddControl(radio);
    SetGlobal("form", form);
    SetGlobal("button", button);
    SetGlobal("radio", radio);
    EXPECT_EQ(Run(R"lua(
        assert(button.SetChecked == nil, "a button has no SetChecked")
        assert(form.UpdatePosition == nil, "a form has no UpdatePosition")
        assert(not pcall(function() button:SetChecked(true) end))
        assert(radio.UpdatePosition ~= nil and button.UpdatePosition ~= nil)
        assert(hud:GetForm(0) == form and form:GetControl(1) == button)
        form:SetCaptionHeight(10)
        assert(form:GetCaptionHeight() == 10)
        assert(form:GetControl("CloseCloseClose"):GetWidth() == 8)
        form:SetPosition(20, 30)
        assert(form:GetPositionX() == 20)
        form:SetModal(true)
        assert(form:GetModal() == true)
        form:SetCloseButtonVisible(false)
        assert(form:GetCloseButtonVisible() == false and form:GetControl(0):GetVisible() == false)
        form:SetInactiveModulationColor({R = 0.5, G = 0.5, B = 0.5, A = 1})
        assert(form:GetInactiveModulationColor().R == 0.5)
        form:SetPicture("nowhere.png")
        assert(form:GetPicture() == "nowhere.png")
        button:SetModulationColor({R = 0.25, G = 1, B = 1, A = 1})
        button:SetVisible(false)
        radio:SetChecked(true)
        assert(radio:GetChecked() == true)
        radio:SetChecked()
        assert(radio:GetChecked() == true, "no argument changes nothing")
        form:Close()
    )lua"),
              "");
    // The button's colour and visibility setters reach its skin image.
    EXPECT_EQ(button->GetSkinImage()->GetModulationColor().r, 0.25f);
    EXPECT_FALSE(button->GetSkinImage()->GetVisible());
    // SetModal from the script makes the form the root's modal form, and Close queues it on the
    // pending destroy list.
    EXPECT_EQ(hud->GetModalForm(), form);
    EXPECT_EQ(hud->GetPendingDestroys().size(), 1u);
}

}  // namespace
