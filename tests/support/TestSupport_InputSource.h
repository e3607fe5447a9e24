#pragma once
// An input source the tests drive by hand: keys, buttons, locks, cursor and
// the client area of every window (whether or not the display could make
// it). Installed for the life of the object.

#include <cstring>
#include <string>

#include "os/OS_Input.h"
#include "pal/PAL_Window.h"

namespace TestSupport {

// One window for the tests that bind a mouse; its real client area does not
// matter, the fake source answers for it. It lives to the end of the process:
// a window must not be destroyed among the static objects at exit.
inline PAL::Window* TestWindow() {
    static PAL::Window* window = new PAL::Window(320, 240);
    return window;
}

class FakeInputSource : public OS::InputSource {
public:
    FakeInputSource() { OS::SetInputSource(this); }
    ~FakeInputSource() override { OS::SetInputSource(nullptr); }

    void SetKey(int virtualKey, bool down) {
        if (down)
            keys[virtualKey] |= OS::KEY_DOWN_BIT;
        else
            keys[virtualKey] &= static_cast<uint8_t>(~OS::KEY_DOWN_BIT);
    }
    void SetToggled(int virtualKey, bool on) {
        if (on)
            keys[virtualKey] |= OS::KEY_TOGGLED_BIT;
        else
            keys[virtualKey] &= static_cast<uint8_t>(~OS::KEY_TOGGLED_BIT);
    }
    void ReleaseAll() { std::memset(keys, 0, sizeof(keys)); }

    void GetKeyboardState(uint8_t state[256]) override { std::memcpy(state, keys, 256); }
    void GetCursorPosition(int32_t& x, int32_t& y) override {
        x = cursorX;
        y = cursorY;
    }
    void SetCursorPosition(int32_t x, int32_t y) override {
        cursorX = x;
        cursorY = y;
    }
    int32_t ShowCursor(bool show) override {
        ++showCalls;
        displayCount += show ? 1 : -1;
        return displayCount;
    }
    bool IsCursorShowing() override { return displayCount >= 0; }
    bool GetClientRect(OS::WindowHandle*, OS::ClientRect& rect) override {
        rect = client;
        return true;
    }

    uint8_t keys[256] = {};
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    int32_t displayCount = 0;
    int showCalls = 0;
    OS::ClientRect client = {100, 50, 1280, 720};
};

// The flags of one key or button of a keyboard or mouse as a short string:
// P pressed, T triggered, D down, U up.
template <class Device>
std::string StateFlags(Device& device, int key) {
    std::string s;
    if (device.IsPressed(key)) s += 'P';
    if (device.IsTriggered(key)) s += 'T';
    if (device.IsDown(key)) s += 'D';
    if (device.IsUp(key)) s += 'U';
    return s;
}

}  // namespace TestSupport
