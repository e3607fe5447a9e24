#pragma once
// Display modes of the primary display and the switch of a window into and out
// of full screen: what the renderer's adapter needs of the desktop.

#include <cstdint>
#include <vector>

namespace OS {

struct WindowHandle;

struct DisplayModeInfo {
    int32_t width;
    int32_t height;
    int32_t colorBits;    // bits a pixel occupies in memory (32 for 8-bit RGB in 32-bit words)
    int32_t refreshRate;  // Hz; 0 when the platform does not know it
};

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
bool EnterFullScreen(WindowHandle* window, const DisplayModeInfo& mode);

// Back to a window; the display returns to the desktop mode.
bool LeaveFullScreen(WindowHandle* window);

// Whether the window is currently in either kind of full screen.
bool IsFullScreen(WindowHandle* window);

// What the display shows of the window's client area now, as RGB bytes, rows
// from the top. False when the window is hidden or the platform cannot be
// asked (only X11 windows can).
bool CaptureWindow(WindowHandle* window, std::vector<uint8_t>& rgb, int32_t& width, int32_t& height);

}  // namespace OS
