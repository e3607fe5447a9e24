/*
 * Makes and tracks the OpenGL windows through SDL and hands each window's SDL events to the
 * handler given at creation. Each window created is kept in one registry of handles; the event
 * hook that InitializeVideo installs looks a window up there by its SDL id and passes the event on
 * translated. InitializeVideo has to succeed before any window exists, and CreateWindow and
 * GetDisplayUsableArea call it themselves. The frame size a renderer sets is only stored here, and
 * read back when working out how the frame fits the window.
 */
#include "os/OS_Window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "os/OS_Error.h"
#include "os/OS_EventHooks.h"
#include "os/OS_Path.h"
#include "os/OS_WindowInternal.h"

namespace OS {

// The engine's record of one window; it lives from CreateWindow to DestroyWindow and is listed in
// Windows() for all that time.
struct WindowHandle {
    SDL_Window* window = nullptr;
    // SDL's id for the window, the key FindById matches incoming window events against.
    Uint32 id = 0;
    WindowEventHandler handler = nullptr;
    void* user = nullptr;
    // The samples per pixel the window actually got: 0 when creation had to fall back to no
    // multisampling.
    int32_t samples = 0;
    int32_t frameWidth = 0;
    // Together with frameWidth, either both positive or both 0 (see SetWindowFrameSize).
    int32_t frameHeight = 0;
};

namespace {

// Applies only to windows created afterwards: CreateWindow reads it once per window.
int32_t g_multisample = 0;

// The list is built on first use, so it exists whenever an event or a window call first asks for
// it.
std::vector<WindowHandle*>& Windows() {
    static std::vector<WindowHandle*> windows;
    return windows;
}

WindowHandle* FindById(Uint32 id) {
    for (WindowHandle* handle : Windows())
        if (handle->id == id) return handle;
    return nullptr;
}

void RecordSDLError() { SetLastError(kPlatformErrorCode, SDL_GetError()); }

// Why the last window could not be made: kept apart from the last error,
// which the next bracketed call clears, so that what fails later for want of
// the window can name the real cause.
std::string& WindowFailure() {
    static std::string failure;
    return failure;
}

// SDL's drivers that draw where no one sees: they open without a display,
// and a game started on them would run invisibly. They are for programs that
// ask for them by name.
bool IsStandInDriver(const char* name) {
    return name && (SDL_strcasecmp(name, "offscreen") == 0 || SDL_strcasecmp(name, "dummy") == 0 ||
                    SDL_strcasecmp(name, "evdev") == 0);
}

// Whether SDL_VIDEODRIVER (a comma-separated list) names the driver.
bool IsDriverAskedFor(const char* name) {
    // Example: with "x11,dummy" the pieces "x11" and then "dummy" are compared; the loop also
    // compares an empty piece after a trailing comma, which no driver name matches.
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if (!wanted || !name) return false;
    const std::string list(wanted);
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), name) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The drivers SDL may try when none is asked for: every one built in but
// the stand-ins, in SDL's own order.
std::string DisplayDrivers() {
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || IsStandInDriver(name)) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}

// Copies both data fields whatever the event; false for SDL window events that have no
// WindowEventType, which are then not passed on.
bool Translate(const SDL_WindowEvent& in, WindowEvent& out) {
    out.data1 = in.data1;
    out.data2 = in.data2;
    switch (in.event) {
        case SDL_WINDOWEVENT_SHOWN: out.type = WindowEventType::Shown; return true;
        case SDL_WINDOWEVENT_HIDDEN: out.type = WindowEventType::Hidden; return true;
        case SDL_WINDOWEVENT_EXPOSED: out.type = WindowEventType::Exposed; return true;
        case SDL_WINDOWEVENT_MOVED: out.type = WindowEventType::Moved; return true;
        case SDL_WINDOWEVENT_RESIZED: out.type = WindowEventType::Resized; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED: out.type = WindowEventType::SizeChanged; return true;
        case SDL_WINDOWEVENT_MINIMIZED: out.type = WindowEventType::Minimized; return true;
        case SDL_WINDOWEVENT_MAXIMIZED: out.type = WindowEventType::Maximized; return true;
        case SDL_WINDOWEVENT_RESTORED: out.type = WindowEventType::Restored; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: out.type = WindowEventType::FocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: out.type = WindowEventType::FocusLost; return true;
        case SDL_WINDOWEVENT_CLOSE: out.type = WindowEventType::Close; return true;
        default: return false;
    }
}

void OnEvent(const SDL_Event& event, void*) {
    if (event.type != SDL_WINDOWEVENT) return;
    WindowHandle* handle = FindById(event.window.windowID);
    if (!handle || !handle->handler) return;
    // Close is only a starting value: Translate overwrites the type whenever it returns true, and
    // otherwise the event is dropped.
    WindowEvent translated{WindowEventType::Close};
    // Nothing touches the handle after this call, because the handler may destroy the window.
    if (Translate(event.window, translated)) handle->handler(handle, translated, handle->user);
}

// SDL reads these attributes when a window is created, so they have to be set before every
// SDL_CreateWindow, including the retry.
void SetGLAttributes(int32_t samples) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

}  // namespace

SDL_Window* GetSDLWindow(WindowHandle* window) { return window ? window->window : nullptr; }

WindowHandle* FindWindow(SDL_Window* window) {
    for (WindowHandle* handle : Windows())
        if (handle->window == window) return handle;
    return nullptr;
}

bool InitializeVideo() {
    static bool started = false;
    // started is set only on full success, so a failed start is tried again on the next call, and
    // the event hook is added only once.
    if (started) return true;
    if (!EnsureEvents()) return false;
    // SDL's X11 driver reads the class of its windows from the environment
    // when the video subsystem starts, and from nowhere else.
    ::setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 1);
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!asked || !*asked) {
        // Left to itself SDL falls back on a stand-in when no display opens.
        const std::string drivers = DisplayDrivers();
        if (drivers.empty()) {
            SetLastError(kPlatformErrorCode, "no display driver is built into SDL");
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        RecordSDLError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (IsStandInDriver(driver) && !IsDriverAskedFor(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SetLastError(kPlatformErrorCode, std::string("only SDL's ") + driver + " driver would open");
        return false;
    }
    AddEventHook(&OnEvent, nullptr);
    started = true;
    return true;
}

void SetWindowMultisample(int32_t samples) { g_multisample = samples > 0 ? samples : 0; }

int32_t GetWindowMultisample(WindowHandle* window) { return window ? window->samples : 0; }

// All four outputs are zeroed first, so they read 0 after any failure; display 0 is the one
// measured.
bool GetDisplayUsableArea(int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
    x = y = width = height = 0;
    if (!InitializeVideo()) return false;
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) {
        RecordSDLError();
        return false;
    }
    x = area.x;
    y = area.y;
    width = area.w;
    height = area.h;
    return true;
}

std::string GetWindowFailure() { return WindowFailure(); }

WindowHandle* CreateWindow(int32_t clientX, int32_t clientY, int32_t width, int32_t height,
                           WindowEventHandler handler, void* user) {
    if (!InitializeVideo()) {
        // Kept in WindowFailure because the last error may be cleared before anyone asks why the
        // window is missing.
        WindowFailure() = "no display could be opened: " + GetLastErrorText();
        return nullptr;
    }
    // Created hidden: the caller shows it with SetWindowVisible once it is ready.
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
    int32_t samples = g_multisample;
    SetGLAttributes(samples);
    // Sizes below 1 are raised to 1, so a width of 0 gives a window 1 pixel wide.
    SDL_Window* window = SDL_CreateWindow("", clientX, clientY, std::max(width, 1), std::max(height, 1), flags);
    if (!window && samples > 0) {
        // The display offers no multisampled visual: draw without.
        samples = 0;
        SetGLAttributes(samples);
        window = SDL_CreateWindow("", clientX, clientY, std::max(width, 1), std::max(height, 1), flags);
    }
    if (!window) {
        RecordSDLError();
        WindowFailure() = "the window could not be made: " + GetLastErrorText();
        return nullptr;
    }
    auto* handle = new WindowHandle;
    handle->window = window;
    handle->id = SDL_GetWindowID(window);
    handle->handler = handler;
    handle->user = user;
    handle->samples = samples;
    Windows().push_back(handle);
    return handle;
}

// The handle leaves the registry before the SDL window goes, so events that arrive later find no
// handle and are dropped.
void DestroyWindow(WindowHandle* window) {
    if (!window) return;
    auto& windows = Windows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    SDL_DestroyWindow(window->window);
    delete window;
}

bool ReleaseCurrentGLContext(WindowHandle* window) {
    // Nothing to do, and true, when there is no window or the current context draws elsewhere.
    if (!window || SDL_GL_GetCurrentWindow() != window->window) return true;
    if (SDL_GL_MakeCurrent(window->window, nullptr) != 0) {
        RecordSDLError();
        return false;
    }
    return true;
}

void SetWindowTitle(WindowHandle* window, const std::string& title) {
    if (window) SDL_SetWindowTitle(window->window, title.c_str());
}

std::string GetWindowTitle(WindowHandle* window) {
    return window ? std::string(SDL_GetWindowTitle(window->window)) : std::string();
}

bool SetWindowIcon(WindowHandle* window, const std::string& enginePath) {
    if (!window) return false;
    SDL_Surface* icon = IMG_Load(ResolvePath(enginePath).c_str());
    if (!icon) {
        SetLastError(kPlatformErrorCode, IMG_GetError());
        return false;
    }
    SDL_SetWindowIcon(window->window, icon);
    SDL_FreeSurface(icon);
    return true;
}

void SetWindowVisible(WindowHandle* window, bool visible) {
    if (!window) return;
    if (visible)
        SDL_ShowWindow(window->window);
    else
        SDL_HideWindow(window->window);
}

bool IsWindowVisible(WindowHandle* window) {
    return window && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_SHOWN) != 0;
}

void SetWindowBordered(WindowHandle* window, bool bordered) {
    if (window) SDL_SetWindowBordered(window->window, bordered ? SDL_TRUE : SDL_FALSE);
}

bool IsWindowBordered(WindowHandle* window) {
    return window && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_BORDERLESS) == 0;
}

void SetWindowResizable(WindowHandle* window, bool resizable) {
    if (window) SDL_SetWindowResizable(window->window, resizable ? SDL_TRUE : SDL_FALSE);
}

bool IsWindowResizable(WindowHandle* window) {
    return window && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_RESIZABLE) != 0;
}

void SetWindowTopMost(WindowHandle* window, bool topMost) {
    if (window) SDL_SetWindowAlwaysOnTop(window->window, topMost ? SDL_TRUE : SDL_FALSE);
}

bool IsWindowTopMost(WindowHandle* window) {
    return window && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_ALWAYS_ON_TOP) != 0;
}

void SetWindowClientSize(WindowHandle* window, int32_t width, int32_t height) {
    if (window) SDL_SetWindowSize(window->window, std::max(width, 1), std::max(height, 1));
}

void GetWindowClientSize(WindowHandle* window, int32_t& width, int32_t& height) {
    width = height = 0;
    if (window) SDL_GetWindowSize(window->window, &width, &height);
}

void GetWindowFrame(WindowHandle* window, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    left = top = right = bottom = 0;
    // SDL takes the four widths as top, left, bottom, right. Without a window, or when SDL cannot
    // report borders, all four end as 0.
    if (!window || SDL_GetWindowBordersSize(window->window, &top, &left, &bottom, &right) != 0)
        left = top = right = bottom = 0;
}

// SDL places the client area, so the frame's corner is moved by the frame widths: with a left
// border of 4 and a title bar of 30, (100, 100) puts the client area at (104, 130).
void SetWindowPosition(WindowHandle* window, int32_t x, int32_t y) {
    if (!window) return;
    int32_t left, top, right, bottom;
    GetWindowFrame(window, left, top, right, bottom);
    SDL_SetWindowPosition(window->window, x + left, y + top);
}

// The reverse of SetWindowPosition: the client position minus the left and top frame widths.
void GetWindowPosition(WindowHandle* window, int32_t& x, int32_t& y) {
    GetWindowClientPosition(window, x, y);
    int32_t left, top, right, bottom;
    GetWindowFrame(window, left, top, right, bottom);
    x -= left;
    y -= top;
}

void GetWindowClientPosition(WindowHandle* window, int32_t& x, int32_t& y) {
    x = y = 0;
    if (window) SDL_GetWindowPosition(window->window, &x, &y);
}

void SetWindowFrameSize(WindowHandle* window, int32_t width, int32_t height) {
    if (!window) return;
    // A size is kept only when both sides are positive: (640, 0) is stored as 0 x 0, which means
    // pixel for pixel.
    window->frameWidth = width > 0 && height > 0 ? width : 0;
    window->frameHeight = width > 0 && height > 0 ? height : 0;
}

void GetWindowFrameSize(WindowHandle* window, int32_t& width, int32_t& height) {
    width = height = 0;
    if (!window) return;
    width = window->frameWidth;
    height = window->frameHeight;
}

void GetWindowDrawableSize(WindowHandle* window, int32_t& width, int32_t& height) {
    width = height = 0;
    if (window) SDL_GL_GetDrawableSize(window->window, &width, &height);
}

FrameFit GetWindowFrameFit(WindowHandle* window, int32_t areaWidth, int32_t areaHeight) {
    // With no frame size set, the area's own size is passed as the frame size as well.
    if (!window || window->frameWidth <= 0) return FrameFit(areaWidth, areaHeight, areaWidth, areaHeight);
    return FrameFit(window->frameWidth, window->frameHeight, areaWidth, areaHeight);
}

uint64_t GetWindowNativeId(WindowHandle* window) {
    if (!window) return 0;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the SDL version filled in before it answers.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window->window, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    // Only an X11 window has an id to give; on any other subsystem, or in a build without the X11
    // driver, the result is 0.
    if (info.subsystem == SDL_SYSWM_X11) return static_cast<uint64_t>(info.info.x11.window);
#endif
    return 0;
}

}  // namespace OS
