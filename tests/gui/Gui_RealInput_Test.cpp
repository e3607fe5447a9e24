// Real pointer moves, clicks, a double click, Tab and Return from xdotool on
// a window under the test display reach two top-level controls through the
// GUI root, as the driven source does; buttons show what the pointer does to
// them, and a form follows a drag of its caption.

#include "GuiTestSupport.h"

#include <cstdlib>

#include "gui/Gui_Button.h"
#include "gui/Gui_Form.h"
#include "gui/Gui_GuiImage.h"
#include "os/OS_Events.h"
#include "os/OS_Input.h"
#include "os/OS_Window.h"
#include "support/TestSupport_PollUntil.h"

namespace {

using GuiTest::Recorder;

bool HaveXdotool() {
    static const bool have = std::getenv("DISPLAY") && std::system("xdotool version >/dev/null 2>&1") == 0;
    return have;
}

bool Xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

// Pumps the display's events while waiting: the platform sees xdotool's
// input only through them.
template <class Condition>
bool PollUntil(Condition condition) {
    return TestSupport::PollUntil([&] {
        OS::PumpEvents();
        return condition();
    });
}

// A 320 x 240 window on the test display driven by xdotool, with the live
// keyboard and mouse and a GUI root; each action waits until the platform
// shows it, then runs one update.
class RealInput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveXdotool()) GTEST_SKIP() << "needs a display and xdotool";
        OS::SetInputSource(nullptr);
        window = std::make_unique<PAL::Window>(320, 240);
        ASSERT_NE(window->GetHandle(), nullptr);
        window->SetVisible(true);
        ASSERT_TRUE(PollUntil([&] { return OS::IsWindowVisible(window->GetHandle()); }));
        OS::GetWindowClientPosition(window->GetHandle(), left, top);
        MoveTo(300, 200);
        ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(OS::GetWindowNativeId(window->GetHandle()))));
        keyboard.reset(Input::KeyboardImp::Create());
        mouse.reset(Input::MouseImp::Create());
        mouse->SetWindow(window.get());
        ASSERT_TRUE(PollUntil([&] {
            keyboard->Update();
            mouse->Update();
            return !mouse->IsMoved();
        }));
        hud = std::make_unique<GUI::HUD>();
    }
    void TearDown() override {
        if (HaveXdotool()) Xdotool("mouseup 1");
        hud.reset();
        mouse.reset();
        keyboard.reset();
        window.reset();
    }

    // The pointer at GUI coordinates (origin at the bottom left).
    void MoveTo(int x, int y) {
        const int sx = left + x, sy = top + 239 - y;
        ASSERT_TRUE(Xdotool("mousemove " + std::to_string(sx) + " " + std::to_string(sy)));
        ASSERT_TRUE(PollUntil([&] {
            int32_t cx = 0, cy = 0;
            OS::GetInputSource().GetCursorPosition(cx, cy);
            return cx == sx && cy == sy;
        }));
    }
    void Frame() {
        keyboard->Update();
        mouse->Update();
        hud->Update(0.05f);
    }
    // One action, waited for until the platform shows it, then one update.
    void Act(const std::string& action, int virtualKey, bool down) {
        ASSERT_TRUE(Xdotool(action)) << action;
        ASSERT_TRUE(PollUntil([&] { return OS::IsKeyDown(virtualKey) == down; })) << action;
        Frame();
    }
    void Click() {
        Act("mousedown 1", OS::VK_LBUTTON, true);
        Act("mouseup 1", OS::VK_LBUTTON, false);
    }
    std::string Take() {
        std::string joined;
        for (const std::string& entry : log) joined += (joined.empty() ? "" : " ") + entry;
        log.clear();
        return joined;
    }

    std::unique_ptr<PAL::Window> window;
    int32_t left = 0, top = 0;
    TestSupport::ObjectPtr<Input::KeyboardImp> keyboard;
    TestSupport::ObjectPtr<Input::MouseImp> mouse;
    std::unique_ptr<GUI::HUD> hud;
    std::vector<std::string> log;
};

TEST_F(RealInput, PointerButtonsAndKeysReachTwoTopControls) {
    auto* a = CORE_NEW Recorder(log, "A", 0, 0, 100, 100);
    auto* b = CORE_NEW Recorder(log, "B", 150, 0, 100, 100);
    hud->AddForm(a);
    hud->AddForm(b);
    auto* b1 = CORE_NEW Recorder(log, "b1", 80, 80, 10, 10);
    auto* b2 = CORE_NEW Recorder(log, "b2", 60, 80, 10, 10);
    b->AddControl(b1);
    b->AddControl(b2);

    Frame();
    MoveTo(50, 50);
    Frame();
    Frame();
    EXPECT_EQ(Take(), "A:enter");
    Click();
    EXPECT_EQ(Take(), "A:down A:click A:after-click A:up");
    for (int i = 0; i < 3; ++i) Frame();  // 0.15 s, then the second click
    Click();
    EXPECT_EQ(Take(), "A:down A:double A:after-double A:up");

    MoveTo(200, 50);
    Frame();
    Frame();
    // The click brought A to the front: B updates first now.
    EXPECT_EQ(Take(), "B:enter A:leave");
    Click();
    EXPECT_EQ(Take(), "B:down B:click B:after-click B:up");
    EXPECT_EQ(hud->GetActiveForm(), b);
    EXPECT_EQ(hud->GetFocusedControl(), b);  // activation focuses the top-level control
    EXPECT_TRUE(b1->IsFocused());            // and the first update its first tab stop

    Act("keydown Tab", 0x09, true);
    Act("keyup Tab", 0x09, false);
    EXPECT_EQ(hud->GetFocusedControl(), b2);
    Act("keydown Return", 0x0D, true);
    Act("keyup Return", 0x0D, false);
    EXPECT_EQ(Take(), "B:click b2:click");
}

TEST_F(RealInput, ButtonsShowHoverPressAndFocusRecords) {
    if (!GuiTest::HaveGeneratedSkins()) GTEST_SKIP() << "the generated resources are not built";
    auto* panel = CORE_NEW GUI::Control(Math::Vector2D(), 320, 240);
    hud->AddForm(panel);
    GUI::Button* buttons[2];
    for (int i = 0; i < 2; ++i) {
        buttons[i] = CORE_NEW GUI::Button();
        buttons[i]->SetName(Core::String("b" + std::to_string(i)));
        buttons[i]->SetControlSize(80, 30);
        buttons[i]->SetPosition(20 + 100.0f * i, 20);
        panel->AddControl(buttons[i]);
    }
    GuiTest::EventLog events(log);
    events.Listen(buttons[1], {GUI::EVENT_CLICK});
    auto records = [&] {
        return std::to_string(buttons[0]->GetSkinImage()->GetState()) +
               std::to_string(buttons[1]->GetSkinImage()->GetState());
    };
    Frame();
    EXPECT_EQ(records(), "30");  // the first update focused the first button

    MoveTo(160, 35);
    Frame();
    Frame();
    EXPECT_EQ(records(), "32");  // hovered
    Act("mousedown 1", OS::VK_LBUTTON, true);
    EXPECT_TRUE(buttons[1]->IsFocused());
    Frame();  // b0 drew before the press unfocused it; a button's record follows at its next draw
    EXPECT_EQ(records(), "01");  // focused while pressed: still the pressed record
    Act("mouseup 1", OS::VK_LBUTTON, false);
    EXPECT_EQ(records(), "02");
    EXPECT_EQ(Take(), "b1:click");
    MoveTo(250, 150);
    Frame();
    Frame();
    EXPECT_EQ(records(), "03");  // left, focused
}

TEST_F(RealInput, AFormFollowsADragOfItsCaptionAndNotOfItsClientArea) {
    if (!GuiTest::HaveGeneratedSkins()) GTEST_SKIP() << "the generated resources are not built";
    auto* form = CORE_NEW GUI::Form();
    form->SetControlSize(200, 150);
    form->SetPosition(20, 20);
    hud->AddForm(form);
    Frame();
    auto drag = [&](int x, int y, int dx, int dy) {
        MoveTo(x, y);
        Frame();
        Frame();
        Act("mousedown 1", OS::VK_LBUTTON, true);
        MoveTo(x + dx, y + dy);
        Frame();
        Act("mouseup 1", OS::VK_LBUTTON, false);
    };
    drag(100, 160, 10, -5);  // the caption runs from y 138 to 170
    EXPECT_EQ(form->GetPosition(), Math::Vector2D(30, 15));
    EXPECT_FALSE(form->IsDragging());
    EXPECT_EQ(form->GetCaptionImage()->GetPosition(), Math::Vector2D(30, 15 + 150 - 32));
    drag(100, 60, 20, 20);
    EXPECT_EQ(form->GetPosition(), Math::Vector2D(30, 15));
}

}  // namespace
