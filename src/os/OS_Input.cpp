#include "os/OS_Input.h"

#include <SDL.h>

#include <cstring>

namespace OS {

namespace {

// Reads SDL. Without a video subsystem there is no keyboard, cursor or window
// to read: every key is up and the cursor rests at (0, 0).
class SystemInputSource final : public InputSource {
public:
    void GetKeyboardState(uint8_t state[256]) override {
        std::memset(state, 0, 256);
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

        Uint32 buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
        if (buttons & SDL_BUTTON_LMASK) state[VK_LBUTTON] |= KEY_DOWN_BIT;
        if (buttons & SDL_BUTTON_RMASK) state[VK_RBUTTON] |= KEY_DOWN_BIT;
        if (buttons & SDL_BUTTON_MMASK) state[VK_MBUTTON] |= KEY_DOWN_BIT;
        if (buttons & SDL_BUTTON_X1MASK) state[VK_XBUTTON1] |= KEY_DOWN_BIT;
        if (buttons & SDL_BUTTON_X2MASK) state[VK_XBUTTON2] |= KEY_DOWN_BIT;

        SDL_Keymod mods = SDL_GetModState();
        if (mods & KMOD_CAPS) state[VK_CAPITAL] |= KEY_TOGGLED_BIT;
        if (mods & KMOD_NUM) state[VK_NUMLOCK] |= KEY_TOGGLED_BIT;
        if (mods & KMOD_SCROLL) state[VK_SCROLL] |= KEY_TOGGLED_BIT;
    }

    void GetCursorPosition(int32_t& x, int32_t& y) override {
        x = 0;
        y = 0;
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        int sx = 0, sy = 0;
        SDL_GetGlobalMouseState(&sx, &sy);
        x = sx;
        y = sy;
    }

    void SetCursorPosition(int32_t x, int32_t y) override {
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

    bool GetClientRect(void* window, ClientRect& rect) override {
        rect = {0, 0, 0, 0};
        if (!window || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
        SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
        SDL_GetWindowPosition(sdlWindow, &rect.left, &rect.top);
        SDL_GetWindowSize(sdlWindow, &rect.width, &rect.height);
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
