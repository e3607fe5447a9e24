#pragma once
// What a window manager and a screen grabber do to a window, for tests that
// drive a window from outside the program that owns it: the close request
// of a title bar's close button, and one pixel of what the window shows.
// libX11 is opened at run time, so programs that never call these need it
// not; without it or without a display they fail softly.

#include <cstdint>
#include <optional>

namespace TestSupport {

// Each helper talks to the X server named by display, or DISPLAY's when it
// is null.

// Sends WM_DELETE_WINDOW to the X window; false when it could not be sent.
bool SendCloseRequest(uint64_t windowId, const char* display = nullptr);

struct WindowPixel {
    int red;
    int green;
    int blue;
};

// The pixel at (x, y) of the window's contents, from the top-left corner;
// none when it cannot be read.
std::optional<WindowPixel> ReadWindowPixel(uint64_t windowId, int32_t x, int32_t y, const char* display = nullptr);

}  // namespace TestSupport
