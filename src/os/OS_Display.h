#pragma once
// Display modes of the primary display and the switch of a window into and out
// of full screen: what the renderer's adapter needs of the desktop.

#include <cstdint>

struct SDL_Window;

namespace OS {

struct DisplayModeInfo {
    int32_t width;
    int32_t height;
    int32_t colorBits;    // bits a pixel occupies in memory (32 for 8-bit RGB in 32-bit words)
    int32_t refreshRate;  // Hz; 0 when the platform does not know it
};

// Starts SDL's video subsystem once per process; false without a display.
bool EnsureVideo();

// The index-th mode of the primary display in the platform's enumeration
// order; false past the last one or without a display.
bool GetDisplayMode(int32_t index, DisplayModeInfo& mode);

// The mode the primary display runs now.
bool GetCurrentDisplayMode(DisplayModeInfo& mode);

// Whether the display could be switched to the mode. A mode of zero width or
// height stands for "the desktop as it is", which is possible on any display.
bool TestDisplayMode(const DisplayModeInfo& mode);

// Puts the window into full screen in the mode. When the display cannot be
// switched to it, the window covers the desktop at its current size instead.
// A zero-sized mode asks for the desktop size directly.
bool EnterFullScreen(SDL_Window* window, const DisplayModeInfo& mode);

// Back to a window; the display returns to the desktop mode.
bool LeaveFullScreen(SDL_Window* window);

// Whether the window is currently in either kind of full screen.
bool IsFullScreen(SDL_Window* window);

}  // namespace OS
