#pragma once
// Native top-level windows for OpenGL drawing. The OpenGL attributes are fixed
// before a window exists (compatibility profile, RGBA8, depth 24, stencil 8,
// double buffering, the configured multisampling), because the visual of an
// X11 window cannot change afterwards. A window's events reach its owner
// through a handler; no SDL type crosses this interface.

#include <cstdint>
#include <string>

#include "os/OS_FrameFit.h"

namespace OS {

struct WindowHandle;

enum class WindowEventType {
    Shown,
    Hidden,
    Exposed,      // contents must be redrawn
    Moved,        // data1, data2: new client position
    Resized,      // by the user or the window manager; data1, data2: client size
    SizeChanged,  // for any reason; data1, data2: client size
    Minimized,
    Maximized,
    Restored,
    FocusGained,
    FocusLost,
    Close,  // the close button or the window manager's close request
};

struct WindowEvent {
    WindowEventType type;
    int32_t data1 = 0;
    int32_t data2 = 0;
};

// Runs on the thread that pumps events (PumpEvents). The handler may destroy
// the window.
using WindowEventHandler = void (*)(WindowHandle* window, const WindowEvent& event, void* user);

// The window class of every window, as the X server reports it (WM_CLASS,
// both the instance and the class part).
inline constexpr char kWindowClass[] = "KIV3DRenderingWindow";

// Starts the video subsystem once; false, with the last error set, when no
// display can be opened. SDL's stand-in drivers that need no display
// ("offscreen", "dummy") are taken only when SDL_VIDEODRIVER names them.
bool InitializeVideo();

// Samples per pixel for windows created from now on (0: none). Windows are
// created with this count when the display offers it, without otherwise.
void SetWindowMultisample(int32_t samples);
// The samples per pixel a window was created with.
int32_t GetWindowMultisample(WindowHandle* window);

// The usable area of the primary display (without panels), in screen pixels.
bool GetDisplayUsableArea(int32_t& x, int32_t& y, int32_t& width, int32_t& height);

// A hidden, resizable, decorated window whose client area is width x height
// at (clientX, clientY) on the screen, with an empty title. Null, with the last
// error set, when it cannot be created.
WindowHandle* CreateWindow(int32_t clientX, int32_t clientY, int32_t width, int32_t height,
                           WindowEventHandler handler, void* user);
// Events still queued for the window are dropped.
void DestroyWindow(WindowHandle* window);
// Why the last CreateWindow failed, on one line; empty while none has.
std::string GetWindowFailure();

// When the calling thread's current OpenGL context draws into the window, makes
// no context current. False, with the last error set, when that fails.
bool ReleaseCurrentGLContext(WindowHandle* window);

void SetWindowTitle(WindowHandle* window, const std::string& title);
std::string GetWindowTitle(WindowHandle* window);

// Loads an image file (ICO, PNG, BMP) as the window's icon, at the image's own
// size. False, with the last error set and the icon unchanged, when the file
// cannot be loaded.
bool SetWindowIcon(WindowHandle* window, const std::string& enginePath);

void SetWindowVisible(WindowHandle* window, bool visible);
bool IsWindowVisible(WindowHandle* window);

// Border and caption.
void SetWindowBordered(WindowHandle* window, bool bordered);
bool IsWindowBordered(WindowHandle* window);
// Sizing border.
void SetWindowResizable(WindowHandle* window, bool resizable);
bool IsWindowResizable(WindowHandle* window);
// Keeps the window above the others (a window manager may ignore it).
void SetWindowTopMost(WindowHandle* window, bool topMost);
bool IsWindowTopMost(WindowHandle* window);

// Resizes the client area, keeping the window's top-left corner.
void SetWindowClientSize(WindowHandle* window, int32_t width, int32_t height);
void GetWindowClientSize(WindowHandle* window, int32_t& width, int32_t& height);
// The frame's widths around the client area (all 0 without a window manager).
void GetWindowFrame(WindowHandle* window, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
// Top-left corner of the window including its frame, in screen pixels.
void SetWindowPosition(WindowHandle* window, int32_t x, int32_t y);
void GetWindowPosition(WindowHandle* window, int32_t& x, int32_t& y);
// Top-left corner of the client area, in screen pixels.
void GetWindowClientPosition(WindowHandle* window, int32_t& x, int32_t& y);

// The size of the frame the window shows scaled, in the frame's own pixels
// (its renderer's settings), set by the renderer while the window's size
// differs from it; 0 x 0, the start, means the window shows the frame as it
// is, pixel for pixel.
void SetWindowFrameSize(WindowHandle* window, int32_t width, int32_t height);
void GetWindowFrameSize(WindowHandle* window, int32_t& width, int32_t& height);
// The size of the window's OpenGL drawing area in pixels.
void GetWindowDrawableSize(WindowHandle* window, int32_t& width, int32_t& height);
// How the window's frame fits an area of the window of the given size (its
// client size for positions, its drawable size for drawing).
FrameFit GetWindowFrameFit(WindowHandle* window, int32_t areaWidth, int32_t areaHeight);

// The native (X11) window id, for tools and input devices that address the
// window outside this layer; 0 when there is none.
uint64_t GetWindowNativeId(WindowHandle* window);

}  // namespace OS
