// Real key presses and clicks from xdotool under the test display reach the
// same flags as the driven source gives.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "input/Input_KeyTable.h"
#include "input/Input_KeyboardImp.h"
#include "input/Input_MouseImp.h"
#include "os/OS_Events.h"
#include "os/OS_Input.h"
#include "os/OS_Window.h"
#include "pal/PAL_Window.h"
#include "support/TestSupport_InputSource.h"
#include "support/TestSupport_Objects.h"
#include "support/TestSupport_PollUntil.h"

namespace {

using TestSupport::StateFlags;
using Release = TestSupport::ReleaseObject;

bool HaveXdotool() {
    static const bool have = std::getenv("DISPLAY") && std::system("xdotool version >/dev/null 2>&1") == 0;
    return have;
}

void Xdotool(const std::string& arguments) {
    std::string command = "xdotool " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

// Pumps events until the condition holds; the bound only guards against a
// hang (the X server and xdotool may wait a while for the processor on a
// busy machine), the wait is usually a few milliseconds.
template <class Condition>
bool PollUntil(Condition condition) {
    return TestSupport::PollUntil([&] {
        OS::PumpEvents();
        return condition();
    });
}

}  // namespace

TEST(RealInput, PointerAndButtons) {
    if (!HaveXdotool()) GTEST_SKIP() << "needs a display and xdotool";
    OS::SetInputSource(nullptr);
    OS::InputSource& source = OS::GetInputSource();
    // Connects to the display first: a server with no client left resets,
    // and the pointer with it.
    int32_t x = 0, y = 0;
    source.GetCursorPosition(x, y);

    Xdotool("mousemove 300 200");
    EXPECT_TRUE(PollUntil([&] {
        source.GetCursorPosition(x, y);
        return x == 300 && y == 200;
    })) << x << "," << y;

    source.SetCursorPosition(51, 61);
    EXPECT_EQ(Capture("xdotool getmouselocation --shell").substr(0, 10), "X=51\nY=61\n");

    std::unique_ptr<Input::MouseImp, Release> mouse(Input::MouseImp::Create());
    ASSERT_TRUE(PollUntil([&] {
        mouse->Update();
        return !mouse->IsMoved() && StateFlags(*mouse, 0).empty();
    }));
    mouse->Update();  // at rest: the start latch is open

    struct Step {
        const char* action;
        int vk;
        bool down;
        const char* flags;
    } steps[] = {
        {"mousedown 1", OS::VK_LBUTTON, true, "PTD"}, {nullptr, OS::VK_LBUTTON, true, "P"},
        {"mouseup 1", OS::VK_LBUTTON, false, "U"},    {nullptr, OS::VK_LBUTTON, false, ""},
    };
    for (const Step& step : steps) {
        if (step.action) Xdotool(step.action);
        ASSERT_TRUE(PollUntil([&] { return OS::IsKeyDown(step.vk) == step.down; })) << step.action;
        mouse->Update();
        EXPECT_EQ(StateFlags(*mouse, 0), step.flags) << (step.action ? step.action : "next update");
    }

    Xdotool("mousedown 3");
    ASSERT_TRUE(PollUntil([] { return OS::IsKeyDown(OS::VK_RBUTTON); }));
    mouse->Update();
    EXPECT_EQ(StateFlags(*mouse, 2), "PTD");
    Xdotool("mouseup 3");
    ASSERT_TRUE(PollUntil([] { return !OS::IsKeyDown(OS::VK_RBUTTON); }));
}

TEST(RealInput, KeysAndClicksInAWindow) {
    if (!HaveXdotool()) GTEST_SKIP() << "needs a display and xdotool";
    OS::SetInputSource(nullptr);
    PAL::Window window(320, 240);
    ASSERT_NE(window.GetHandle(), nullptr);
    window.SetVisible(true);
    int32_t left = 0, top = 0;
    ASSERT_TRUE(PollUntil([&] { return OS::IsWindowVisible(window.GetHandle()); }));
    OS::GetWindowClientPosition(window.GetHandle(), left, top);

    // The keyboard follows the pointer's window: put the pointer inside, and
    // give the window the focus.
    Xdotool("mousemove " + std::to_string(left + 10) + " " + std::to_string(top + 20));
    Xdotool("windowfocus --sync " + std::to_string(OS::GetWindowNativeId(window.GetHandle())));

    std::unique_ptr<Input::KeyboardImp, Release> keyboard(Input::KeyboardImp::Create());
    std::unique_ptr<Input::MouseImp, Release> mouse(Input::MouseImp::Create());
    mouse->SetWindow(&window);
    ASSERT_TRUE(PollUntil([&] {
        keyboard->Update();
        mouse->Update();
        return !mouse->IsMoved();
    }));
    keyboard->Update();
    mouse->Update();

    int32_t x = -1, y = -1;
    mouse->GetClientPosition(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 240 - 1 - 20);
    EXPECT_TRUE(mouse->IsInWindow());

    struct Step {
        const char* action;
        int vk;
        bool down;
        const char* flags;
    } steps[] = {
        {"keydown a", 0x41, true, "PTD"}, {nullptr, 0x41, true, "P"}, {nullptr, 0x41, true, "P"},
        {"keyup a", 0x41, false, "U"},    {nullptr, 0x41, false, ""},
    };
    for (const Step& step : steps) {
        if (step.action) Xdotool(step.action);
        ASSERT_TRUE(PollUntil([&] { return OS::IsKeyDown(step.vk) == step.down; })) << step.action;
        keyboard->Update();
        EXPECT_EQ(StateFlags(*keyboard, Input::KEY_A), step.flags) << (step.action ? step.action : "next update");
    }

    // Shift and the lock keys reach the characters.
    Xdotool("keydown shift");
    ASSERT_TRUE(PollUntil([] { return OS::IsKeyDown(OS::VK_LSHIFT); }));
    keyboard->Update();
    EXPECT_TRUE(keyboard->IsPressed(Input::KEY_LSHIFT));
    EXPECT_EQ(keyboard->GetKeyAsChar(Input::KEY_A), 'A');
    EXPECT_EQ(keyboard->GetKeyAsChar(44), '!');
    Xdotool("keyup shift");
    ASSERT_TRUE(PollUntil([] { return !OS::IsKeyDown(OS::VK_SHIFT); }));
    keyboard->Update();
    Xdotool("key Caps_Lock");
    ASSERT_TRUE(PollUntil([] { return OS::IsKeyToggled(OS::VK_CAPITAL); }));
    EXPECT_EQ(keyboard->GetKeyAsChar(Input::KEY_A), 'A');
    Xdotool("key Caps_Lock");
    ASSERT_TRUE(PollUntil([] { return !OS::IsKeyToggled(OS::VK_CAPITAL); }));
    EXPECT_EQ(keyboard->GetKeyAsChar(Input::KEY_A), 'a');

    // A click in the window, seen by the mouse and by the keyboard's record.
    Xdotool("mousedown 1");
    ASSERT_TRUE(PollUntil([] { return OS::IsKeyDown(OS::VK_LBUTTON); }));
    mouse->Update();
    keyboard->Update();
    EXPECT_EQ(StateFlags(*mouse, 0), "PTD");
    EXPECT_TRUE(keyboard->IsPressed(0));  // engine code 0 is the left button
    Xdotool("mouseup 1");
    ASSERT_TRUE(PollUntil([] { return !OS::IsKeyDown(OS::VK_LBUTTON); }));
    mouse->Update();
    EXPECT_EQ(StateFlags(*mouse, 0), "U");

    // Outside the window, left of and above it.
    Xdotool("mousemove " + std::to_string(left - 5) + " " + std::to_string(top - 5));
    ASSERT_TRUE(PollUntil([&] {
        mouse->Update();
        return !mouse->IsInWindow();
    }));
    mouse->GetClientPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 239);

    // SetPosition puts the system cursor on the client's bottom-left pixel.
    mouse->SetPosition(0, 0);
    const std::string expected = "X=" + std::to_string(left) + "\nY=" + std::to_string(top + 239) + "\n";
    EXPECT_EQ(Capture("xdotool getmouselocation --shell").substr(0, expected.size()), expected);
    mouse->Update();
    mouse->GetClientPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(mouse->IsInWindow());
}
