// Real pointer moves, clicks, a double click, Tab and Return from xdotool on
// a window under the test display reach two top-level controls through the
// GUI root, as the driven source does.

#include "GuiTestSupport.h"

#include <cstdlib>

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

TEST(GuiRealInput, PointerButtonsAndKeysReachTwoTopControls) {
    if (!HaveXdotool()) GTEST_SKIP() << "needs a display and xdotool";
    OS::SetInputSource(nullptr);
    PAL::Window window(320, 240);
    ASSERT_NE(window.GetHandle(), nullptr);
    window.SetVisible(true);
    ASSERT_TRUE(PollUntil([&] { return OS::IsWindowVisible(window.GetHandle()); }));
    int32_t left = 0, top = 0;
    OS::GetWindowClientPosition(window.GetHandle(), left, top);
    auto moveTo = [&](int x, int y) {
        const int sx = left + x, sy = top + 239 - y;
        ASSERT_TRUE(Xdotool("mousemove " + std::to_string(sx) + " " + std::to_string(sy)));
        ASSERT_TRUE(PollUntil([&] {
            int32_t cx = 0, cy = 0;
            OS::GetInputSource().GetCursorPosition(cx, cy);
            return cx == sx && cy == sy;
        }));
    };
    moveTo(300, 200);
    ASSERT_TRUE(Xdotool("windowfocus --sync " + std::to_string(OS::GetWindowNativeId(window.GetHandle()))));

    TestSupport::ObjectPtr<Input::KeyboardImp> keyboard(Input::KeyboardImp::Create());
    TestSupport::ObjectPtr<Input::MouseImp> mouse(Input::MouseImp::Create());
    mouse->SetWindow(&window);
    ASSERT_TRUE(PollUntil([&] {
        keyboard->Update();
        mouse->Update();
        return !mouse->IsMoved();
    }));
    GUI::HUD hud;
    std::vector<std::string> log;
    auto* a = CORE_NEW Recorder(log, "A", 0, 0, 100, 100);
    auto* b = CORE_NEW Recorder(log, "B", 150, 0, 100, 100);
    hud.AddForm(a);
    hud.AddForm(b);
    auto* b1 = CORE_NEW Recorder(log, "b1", 80, 80, 10, 10);
    auto* b2 = CORE_NEW Recorder(log, "b2", 60, 80, 10, 10);
    b->AddControl(b1);
    b->AddControl(b2);

    auto frame = [&] {
        keyboard->Update();
        mouse->Update();
        hud.Update(0.05f);
    };
    auto take = [&] {
        std::string joined;
        for (const std::string& entry : log) joined += (joined.empty() ? "" : " ") + entry;
        log.clear();
        return joined;
    };
    // One action, waited for until the platform shows it, then one update.
    auto act = [&](const std::string& action, int virtualKey, bool down) {
        ASSERT_TRUE(Xdotool(action)) << action;
        ASSERT_TRUE(PollUntil([&] { return OS::IsKeyDown(virtualKey) == down; })) << action;
        frame();
    };
    auto click = [&] {
        act("mousedown 1", OS::VK_LBUTTON, true);
        act("mouseup 1", OS::VK_LBUTTON, false);
    };

    frame();
    moveTo(50, 50);
    frame();
    frame();
    EXPECT_EQ(take(), "A:enter");
    click();
    EXPECT_EQ(take(), "A:down A:click A:after-click A:up");
    for (int i = 0; i < 3; ++i) frame();  // 0.15 s, then the second click
    click();
    EXPECT_EQ(take(), "A:down A:double A:after-double A:up");

    moveTo(200, 50);
    frame();
    frame();
    // The click brought A to the front: B updates first now.
    EXPECT_EQ(take(), "B:enter A:leave");
    click();
    EXPECT_EQ(take(), "B:down B:click B:after-click B:up");
    EXPECT_EQ(hud.GetActiveForm(), b);
    EXPECT_EQ(hud.GetFocusedControl(), b);  // activation focuses the top-level control
    EXPECT_TRUE(b1->IsFocused());            // and the first update its first tab stop

    act("keydown Tab", 0x09, true);
    act("keyup Tab", 0x09, false);
    EXPECT_EQ(hud.GetFocusedControl(), b2);
    act("keydown Return", 0x0D, true);
    act("keyup Return", 0x0D, false);
    EXPECT_EQ(take(), "B:click b2:click");
}

}  // namespace
