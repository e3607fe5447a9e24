#include "os/OS_Display.h"

#include <SDL.h>

namespace OS {

namespace {

DisplayModeInfo FromSDL(const SDL_DisplayMode& m) {
    // Bits a pixel occupies, as desktops report their depth: 32 for the
    // 24-bit RGB formats stored in 32-bit words.
    return {m.w, m.h, static_cast<int32_t>(SDL_BYTESPERPIXEL(m.format)) * 8, m.refresh_rate};
}

bool Same(const DisplayModeInfo& a, const DisplayModeInfo& b) {
    return a.width == b.width && a.height == b.height && a.colorBits == b.colorBits &&
           a.refreshRate == b.refreshRate;
}

// The platform's own record of an enumerated mode equal to the given one.
bool FindPlatformMode(const DisplayModeInfo& mode, SDL_DisplayMode& found) {
    if (!EnsureVideo()) return false;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) == 0 && Same(FromSDL(m), mode)) {
            found = m;
            return true;
        }
    }
    return false;
}

}  // namespace

bool EnsureVideo() {
    static bool started = [] {
        // The window's close button must reach the window's own handler, not
        // turn into a quit event the engine cannot cancel.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }();
    return started;
}

bool GetDisplayMode(int32_t index, DisplayModeInfo& mode) {
    if (!EnsureVideo() || index < 0) return false;
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, index, &m) != 0) return false;
    mode = FromSDL(m);
    return true;
}

bool GetCurrentDisplayMode(DisplayModeInfo& mode) {
    if (!EnsureVideo()) return false;
    SDL_DisplayMode m;
    if (SDL_GetCurrentDisplayMode(0, &m) != 0) return false;
    mode = FromSDL(m);
    return true;
}

bool TestDisplayMode(const DisplayModeInfo& mode) {
    if (!EnsureVideo()) return false;
    if (mode.width <= 0 || mode.height <= 0) return true;
    SDL_DisplayMode found;
    return FindPlatformMode(mode, found);
}

bool EnterFullScreen(SDL_Window* window, const DisplayModeInfo& mode) {
    if (!window) return false;
    SDL_DisplayMode found;
    if (mode.width > 0 && mode.height > 0 && FindPlatformMode(mode, found) &&
        SDL_SetWindowDisplayMode(window, &found) == 0 &&
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0) {
        return true;
    }
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

bool LeaveFullScreen(SDL_Window* window) {
    if (!window) return false;
    return SDL_SetWindowFullscreen(window, 0) == 0;
}

bool IsFullScreen(SDL_Window* window) {
    if (!window) return false;
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

}  // namespace OS
