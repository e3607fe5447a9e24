// Real key presses and clicks from xdotool under the test display reach the
// same flags as the driven source gives.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "input/Input_MouseImp.h"
#include "os/OS_Events.h"
#include "os/OS_Input.h"

namespace {

struct Release {
    void operator()(Core::Object* o) const { o->ReleaseReference(); }
};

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

// Pumps events until the condition holds; the bound is generous, the wait
// usually a few milliseconds.
template <class Condition>
bool PollUntil(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        OS::PumpEvents();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::string Flags(Input::MouseImp& m, int button) {
    std::string s;
    if (m.IsPressed(button)) s += 'P';
    if (m.IsTriggered(button)) s += 'T';
    if (m.IsDown(button)) s += 'D';
    if (m.IsUp(button)) s += 'U';
    return s;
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
        return !mouse->IsMoved() && Flags(*mouse, 0).empty();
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
        EXPECT_EQ(Flags(*mouse, 0), step.flags) << (step.action ? step.action : "next update");
    }

    Xdotool("mousedown 3");
    ASSERT_TRUE(PollUntil([] { return OS::IsKeyDown(OS::VK_RBUTTON); }));
    mouse->Update();
    EXPECT_EQ(Flags(*mouse, 2), "PTD");
    Xdotool("mouseup 3");
    ASSERT_TRUE(PollUntil([] { return !OS::IsKeyDown(OS::VK_RBUTTON); }));
}
