/*
 * Switches windows into and out of full screen, reports display modes, and reads a shown window's
 * pixels back as RGB bytes. Modes are compared by width, height, bits per pixel and refresh rate,
 * and a requested mode is matched against those the first display lists. On X11, Xlib entry points
 * loaded at run time let a capture read the window image with X errors trapped rather than fatal.
 * They also let full screen size the window itself when no window manager is running. Mode queries
 * use display 0.
 */
#include "os/OS_Display.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "os/OS_Error.h"
#include "os/OS_Window.h"
#include "os/OS_WindowInternal.h"

namespace OS {

namespace {

DisplayModeInfo FromSDL(const SDL_DisplayMode& m) {
    // Bits a pixel occupies, as desktops report their depth: 32 for the
    // 24-bit RGB formats stored in 32-bit words.
    return {m.w, m.h, static_cast<int32_t>(SDL_BYTESPERPIXEL(m.format)) * 8, m.refresh_rate};
}

// All four fields must match, so a mode that differs only in refresh rate is a different mode.
bool Same(const DisplayModeInfo& a, const DisplayModeInfo& b) {
    return a.width == b.width && a.height == b.height && a.colorBits == b.colorBits &&
           a.refreshRate == b.refreshRate;
}

// The platform's own record of an enumerated mode equal to the given one.
bool FindPlatformMode(const DisplayModeInfo& mode, SDL_DisplayMode& found) {
    // Walks the first display's modes by index; an entry the platform fails to read is skipped,
    // and the first equal one wins.
    if (!InitializeVideo()) return false;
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

// Xlib's entry points for reading a window back and for sizing it when no
// window manager does, taken from the library SDL itself loaded.
struct XlibCapture {
    using GetImage = XImage* (*)(Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int);
    using Sync = int (*)(Display*, Bool);
    using ErrorHandler = int (*)(Display*, XErrorEvent*);
    using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
    using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    using MoveResize = int (*)(Display*, Window, int, int, unsigned int, unsigned int);
    using Raise = int (*)(Display*, Window);
    GetImage getImage = nullptr;
    GetAttributes getAttributes = nullptr;
    Sync sync = nullptr;
    SetErrorHandler setErrorHandler = nullptr;
    InternAtom internAtom = nullptr;
    GetProperty getProperty = nullptr;
    Free free = nullptr;
    MoveResize moveResize = nullptr;
    Raise raise = nullptr;

    // Loaded once, on first use; a missing library or symbol leaves its pointer null, and callers
    // check the pointers they need before using any.
    static XlibCapture& Get() {
        static XlibCapture capture = [] {
            XlibCapture c;
            void* library = SDL_LoadObject("libX11.so.6");
            if (!library) return c;
            c.getImage = reinterpret_cast<GetImage>(SDL_LoadFunction(library, "XGetImage"));
            c.getAttributes = reinterpret_cast<GetAttributes>(SDL_LoadFunction(library, "XGetWindowAttributes"));
            c.sync = reinterpret_cast<Sync>(SDL_LoadFunction(library, "XSync"));
            c.setErrorHandler = reinterpret_cast<SetErrorHandler>(SDL_LoadFunction(library, "XSetErrorHandler"));
            c.internAtom = reinterpret_cast<InternAtom>(SDL_LoadFunction(library, "XInternAtom"));
            c.getProperty = reinterpret_cast<GetProperty>(SDL_LoadFunction(library, "XGetWindowProperty"));
            c.free = reinterpret_cast<Free>(SDL_LoadFunction(library, "XFree"));
            c.moveResize = reinterpret_cast<MoveResize>(SDL_LoadFunction(library, "XMoveResizeWindow"));
            c.raise = reinterpret_cast<Raise>(SDL_LoadFunction(library, "XRaiseWindow"));
            return c;
        }();
        return capture;
    }
};

// Whether a window manager that follows the desktop conventions runs: it
// names itself on the root window.
bool HasWindowManager(XlibCapture& x, Display* display) {
    // With only-if-exists set, an atom the server has never seen comes back as None, which already
    // means no window manager has named itself.
    const Atom check = x.internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads one long of the property from the root window; any value present counts, whatever
    // window it names.
    const int status = x.getProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                     &type, &format, &count, &after, &data);
    // The returned data is freed even when the read failed.
    if (data) x.free(data);
    return status == Success && count > 0;
}

// A full-screen request is carried out by the window manager; with none
// running, the window would keep its size while SDL takes it for the
// display's, and the picture would run off the screen. It is sized to the
// display here instead.
void CoverDisplayWithoutWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Only windows backed by X11 are handled; any other system returns at once.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XlibCapture& x = XlibCapture::Get();
    if (!x.internAtom || !x.getProperty || !x.free || !x.moveResize || !x.raise || !x.sync) return;
    Display* display = info.info.x11.display;
    if (HasWindowManager(x, display)) return;
    const int index = SDL_GetWindowDisplayIndex(window);
    SDL_Rect bounds;
    // Falls back to display 0 when the window's display index is unknown, and gives up on
    // unreadable or empty bounds.
    if (SDL_GetDisplayBounds(index >= 0 ? index : 0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return;
    x.moveResize(display, info.info.x11.window, bounds.x, bounds.y, static_cast<unsigned int>(bounds.w),
                 static_cast<unsigned int>(bounds.h));
    x.raise(display, info.info.x11.window);
    // Synced so the move and raise reach the server before this returns.
    x.sync(display, False);
}

// Set by the capture's error handler, cleared before each capture, and read after the capture's
// final sync.
bool g_captureFailed = false;

// An X error during a capture fails the capture instead of ending the process.
int RecordCaptureError(Display*, XErrorEvent*) {
    // Returning 0 lets Xlib carry on; the flag is only looked at once the later sync has delivered
    // every error.
    g_captureFailed = true;
    return 0;
}

}  // namespace

bool CaptureWindow(WindowHandle* handle, std::vector<uint8_t>& rgb, int32_t& width, int32_t& height) {
    SDL_Window* window = GetSDLWindow(handle);
    rgb.clear();
    width = height = 0;
    // A missing or hidden window gives false with rgb empty and both sizes 0.
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN)) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XlibCapture& x = XlibCapture::Get();
    if (!x.getImage || !x.sync || !x.setErrorHandler || !x.getAttributes) return false;

    Display* display = info.info.x11.display;
    // Synced first so errors from earlier requests arrive before the capture's handler is
    // installed.
    x.sync(display, False);
    g_captureFailed = false;
    // Every path from here restores the previous handler before returning.
    XlibCapture::ErrorHandler previous = x.setErrorHandler(&RecordCaptureError);
    // The window's size as the X server has it: a full-screen request that
    // no window manager carried out leaves it as it was.
    XWindowAttributes attributes;
    if (!x.getAttributes(display, info.info.x11.window, &attributes) || attributes.map_state != IsViewable ||
        attributes.width <= 0 || attributes.height <= 0) {
        x.setErrorHandler(previous);
        return false;
    }
    const int w = attributes.width, h = attributes.height;
    // A plane mask of all ones with ZPixmap asks for every bit of each pixel.
    XImage* image = x.getImage(display, info.info.x11.window, 0, 0, static_cast<unsigned int>(w),
                               static_cast<unsigned int>(h), ~0UL, ZPixmap);
    // Waits for the server so any error from the image request has reached the handler before the
    // handler is removed.
    x.sync(display, False);
    x.setErrorHandler(previous);
    if (!image) return false;
    // An image whose size differs from the attributes is refused just like one that raised an
    // error.
    if (g_captureFailed || image->width != w || image->height != h) {
        image->f.destroy_image(image);
        return false;
    }
    // The channel of a mask, scaled to 8 bits.
    auto channel = [](unsigned long pixel, unsigned long mask) -> uint8_t {
        // A zero mask gives 0 for that channel.
        if (mask == 0) return 0;
        // The shift finds the mask's lowest set bit: a 5-bit mask 0xF800 gives shift 11 and max
        // 31, so a field of 16 becomes 16 * 255 / 31 = 131.
        int shift = 0;
        while (!((mask >> shift) & 1UL)) ++shift;
        unsigned long max = mask >> shift;
        return static_cast<uint8_t>(((pixel & mask) >> shift) * 255UL / max);
    };
    // Three bytes a pixel, rows top to bottom, red first.
    rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < h; ++y) {
        for (int xPos = 0; xPos < w; ++xPos) {
            unsigned long pixel = image->f.get_pixel(image, xPos, y);
            *out++ = channel(pixel, image->red_mask);
            *out++ = channel(pixel, image->green_mask);
            *out++ = channel(pixel, image->blue_mask);
        }
    }
    image->f.destroy_image(image);
    width = w;
    height = h;
    return true;
}

bool GetDisplayMode(int32_t index, DisplayModeInfo& mode) {
    // The index counts the first display's modes; a negative one is refused before video is
    // started.
    if (index < 0 || !InitializeVideo()) return false;
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, index, &m) != 0) return false;
    mode = FromSDL(m);
    return true;
}

bool GetCurrentDisplayMode(DisplayModeInfo& mode) {
    if (!InitializeVideo()) return false;
    SDL_DisplayMode m;
    if (SDL_GetCurrentDisplayMode(0, &m) != 0) {
        // Of the mode queries, only this one records the platform's error text.
        SetLastError(kPlatformErrorCode, SDL_GetError());
        return false;
    }
    mode = FromSDL(m);
    return true;
}

bool TestDisplayMode(const DisplayModeInfo& mode) {
    if (!InitializeVideo()) return false;
    // A mode without a width or height is accepted without being looked up.
    if (mode.width <= 0 || mode.height <= 0) return true;
    SDL_DisplayMode found;
    return FindPlatformMode(mode, found);
}

bool EnterFullScreen(WindowHandle* handle, const DisplayModeInfo& mode) {
    SDL_Window* window = GetSDLWindow(handle);
    if (!window) return false;
    SDL_DisplayMode found;
    // An exact mode the display lists is tried first, with a real mode switch; if any step fails,
    // full screen at the desktop's own mode is used instead.
    if (mode.width > 0 && mode.height > 0 && FindPlatformMode(mode, found) &&
        SDL_SetWindowDisplayMode(window, &found) == 0 &&
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0) {
        // Both full-screen paths size the window by hand when no window manager would do it.
        CoverDisplayWithoutWindowManager(window);
        return true;
    }
    if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    CoverDisplayWithoutWindowManager(window);
    return true;
}

bool LeaveFullScreen(WindowHandle* handle) {
    SDL_Window* window = GetSDLWindow(handle);
    if (!window) return false;
    // A flag of 0 returns the window to windowed mode.
    return SDL_SetWindowFullscreen(window, 0) == 0;
}

bool IsFullScreen(WindowHandle* handle) {
    SDL_Window* window = GetSDLWindow(handle);
    if (!window) return false;
    // Either kind of full screen counts.
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

}  // namespace OS
