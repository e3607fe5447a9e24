#include "os/OS_Input.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstring>

#include "os/OS_Window.h"

namespace OS {

namespace {

// The pointer as the X server has it now, wherever it is on the screen. SDL's
// global mouse state is refreshed only by raw input events, which not every
// server delivers (Xvfb with XTEST does not), and SDL's window-relative state
// stops at the window's edge. libX11 is loaded the way SDL loads it, at run
// time; without an X display the queries answer false.
class X11Pointer {
public:
    static X11Pointer& Get() {
        static X11Pointer pointer;
        return pointer;
    }

    bool Query(int32_t& x, int32_t& y, unsigned int& buttons) {
        if (!m_display) return false;
        Window root, child;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;
        if (!m_queryPointer(m_display, m_defaultRootWindow(m_display), &root, &child, &rootX, &rootY, &windowX,
                            &windowY, &mask))
            return false;
        x = rootX;
        y = rootY;
        buttons = mask;
        return true;
    }

    bool Warp(int32_t x, int32_t y) {
        if (!m_display) return false;
        m_warpPointer(m_display, None, m_defaultRootWindow(m_display), 0, 0, 0, 0, x, y);
        m_flush(m_display);
        return true;
    }

private:
    using OpenDisplayFunction = Display* (*)(const char*);
    using QueryPointerFunction = Bool (*)(Display*, Window, Window*, Window*, int*, int*, int*, int*, unsigned int*);
    using DefaultRootWindowFunction = Window (*)(Display*);
    using WarpPointerFunction = int (*)(Display*, Window, Window, int, int, unsigned int, unsigned int, int, int);
    using FlushFunction = int (*)(Display*);

    X11Pointer() {
        void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        auto openDisplay = reinterpret_cast<OpenDisplayFunction>(dlsym(library, "XOpenDisplay"));
        m_queryPointer = reinterpret_cast<QueryPointerFunction>(dlsym(library, "XQueryPointer"));
        m_defaultRootWindow = reinterpret_cast<DefaultRootWindowFunction>(dlsym(library, "XDefaultRootWindow"));
        m_warpPointer = reinterpret_cast<WarpPointerFunction>(dlsym(library, "XWarpPointer"));
        m_flush = reinterpret_cast<FlushFunction>(dlsym(library, "XFlush"));
        if (!openDisplay || !m_queryPointer || !m_defaultRootWindow || !m_warpPointer || !m_flush) return;
        m_display = openDisplay(nullptr);  // kept for the life of the process
    }

    Display* m_display = nullptr;
    QueryPointerFunction m_queryPointer = nullptr;
    DefaultRootWindowFunction m_defaultRootWindow = nullptr;
    WarpPointerFunction m_warpPointer = nullptr;
    FlushFunction m_flush = nullptr;
};

// The cursor in screen pixels and the mouse buttons held, as SDL_BUTTON masks.
Uint32 GetPointer(int32_t& x, int32_t& y) {
    unsigned int mask = 0;
    if (X11Pointer::Get().Query(x, y, mask)) {
        Uint32 buttons = 0;
        if (mask & Button1Mask) buttons |= SDL_BUTTON_LMASK;
        if (mask & Button2Mask) buttons |= SDL_BUTTON_MMASK;
        if (mask & Button3Mask) buttons |= SDL_BUTTON_RMASK;
        return buttons;
    }
    x = 0;
    y = 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    int sx = 0, sy = 0;
    Uint32 buttons = SDL_GetGlobalMouseState(&sx, &sy);
    x = sx;
    y = sy;
    return buttons;
}

// Reads SDL. Without a video subsystem there is no keyboard, cursor or window
// to read: every key is up and the cursor rests at (0, 0).
class SystemInputSource final : public InputSource {
public:
    void GetKeyboardState(uint8_t state[256]) override {
        std::memset(state, 0, 256);

        int32_t x, y;
        Uint32 buttons = GetPointer(x, y);
        if (buttons & SDL_BUTTON_LMASK) state[VK_LBUTTON] |= KEY_DOWN_BIT;
        if (buttons & SDL_BUTTON_RMASK) state[VK_RBUTTON] |= KEY_DOWN_BIT;
        if (buttons & SDL_BUTTON_MMASK) state[VK_MBUTTON] |= KEY_DOWN_BIT;
        if (buttons & SDL_BUTTON_X1MASK) state[VK_XBUTTON1] |= KEY_DOWN_BIT;
        if (buttons & SDL_BUTTON_X2MASK) state[VK_XBUTTON2] |= KEY_DOWN_BIT;

        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;

        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        for (int scancode = 0; keys && scancode < count; ++scancode) {
            if (!keys[scancode]) continue;
            uint8_t virtualKey = ScancodeToVirtualKey(scancode);
            if (virtualKey) state[virtualKey] |= KEY_DOWN_BIT;
        }
        // The side-less modifier codes are down when either side is.
        const uint8_t pairs[3][3] = {{VK_SHIFT, 0xA0, 0xA1}, {VK_CONTROL, 0xA2, 0xA3}, {VK_MENU, 0xA4, 0xA5}};
        for (const auto& p : pairs) state[p[0]] |= (state[p[1]] | state[p[2]]) & KEY_DOWN_BIT;

        SDL_Keymod mods = SDL_GetModState();
        if (mods & KMOD_CAPS) state[VK_CAPITAL] |= KEY_TOGGLED_BIT;
        if (mods & KMOD_NUM) state[VK_NUMLOCK] |= KEY_TOGGLED_BIT;
        if (mods & KMOD_SCROLL) state[VK_SCROLL] |= KEY_TOGGLED_BIT;
    }

    void GetCursorPosition(int32_t& x, int32_t& y) override { GetPointer(x, y); }

    void SetCursorPosition(int32_t x, int32_t y) override {
        if (X11Pointer::Get().Warp(x, y)) return;
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseGlobal(x, y);
    }

    int32_t ShowCursor(bool show) override {
        m_displayCount += show ? 1 : -1;
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(m_displayCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
        return m_displayCount;
    }

    bool IsCursorShowing() override {
        if (SDL_WasInit(SDL_INIT_VIDEO)) return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
        return m_displayCount >= 0;
    }

    bool GetClientRect(WindowHandle* window, ClientRect& rect) override {
        rect = {0, 0, 0, 0};
        if (!window) return false;
        GetWindowClientPosition(window, rect.left, rect.top);
        GetWindowClientSize(window, rect.width, rect.height);
        return true;
    }

private:
    int32_t m_displayCount = 0;
};

SystemInputSource& SystemSource() {
    static SystemInputSource source;
    return source;
}

InputSource* g_source = nullptr;

}  // namespace

InputSource& GetInputSource() { return g_source ? *g_source : SystemSource(); }

void SetInputSource(InputSource* source) { g_source = source; }

uint8_t GetKeyState(int32_t virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    uint8_t state[256];
    GetInputSource().GetKeyboardState(state);
    return state[virtualKey];
}

bool IsKeyDown(int32_t virtualKey) { return (GetKeyState(virtualKey) & KEY_DOWN_BIT) != 0; }

bool IsKeyToggled(int32_t virtualKey) { return (GetKeyState(virtualKey) & KEY_TOGGLED_BIT) != 0; }

}  // namespace OS
