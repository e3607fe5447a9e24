#include "support/TestSupport_X11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace TestSupport {

namespace {

// The few libX11 entry points these helpers use, looked up once.
struct X11 {
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    Status (*sendEvent)(Display*, ::Window, Bool, long, XEvent*) = nullptr;
    int (*flush)(Display*) = nullptr;
    XImage* (*getImage)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;
    bool ready = false;

    X11() {
        void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        openDisplay = reinterpret_cast<decltype(openDisplay)>(::dlsym(library, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype(closeDisplay)>(::dlsym(library, "XCloseDisplay"));
        internAtom = reinterpret_cast<decltype(internAtom)>(::dlsym(library, "XInternAtom"));
        sendEvent = reinterpret_cast<decltype(sendEvent)>(::dlsym(library, "XSendEvent"));
        flush = reinterpret_cast<decltype(flush)>(::dlsym(library, "XFlush"));
        getImage = reinterpret_cast<decltype(getImage)>(::dlsym(library, "XGetImage"));
        setErrorHandler = reinterpret_cast<decltype(setErrorHandler)>(::dlsym(library, "XSetErrorHandler"));
        ready = openDisplay && closeDisplay && internAtom && sendEvent && flush && getImage && setErrorHandler;
        // Xlib's own handler ends the process on any error, and a window the
        // program under test has just destroyed is an error to ask about:
        // the request fails instead, and the caller sees no answer.
        if (ready) setErrorHandler(+[](Display*, XErrorEvent*) { return 0; });
    }
};

const X11& Library() {
    static const X11 x11;
    return x11;
}

}  // namespace

bool SendCloseRequest(uint64_t windowId) {
    const X11& x = Library();
    Display* display = x.ready ? x.openDisplay(nullptr) : nullptr;
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<::Window>(windowId);
    event.xclient.message_type = x.internAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(x.internAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = x.sendEvent(display, static_cast<::Window>(windowId), False, NoEventMask, &event) != 0;
    x.flush(display);
    x.closeDisplay(display);
    return sent;
}

std::optional<WindowPixel> ReadWindowPixel(uint64_t windowId, int32_t x, int32_t y) {
    const X11& lib = Library();
    Display* display = lib.ready ? lib.openDisplay(nullptr) : nullptr;
    if (!display) return std::nullopt;
    std::optional<WindowPixel> pixel;
    XImage* image = lib.getImage(display, static_cast<::Window>(windowId), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image) {
        const unsigned long value = XGetPixel(image, 0, 0);
        auto channel = [value](unsigned long mask) {
            if (mask == 0) return 0;
            int shift = 0;
            while (((mask >> shift) & 1u) == 0) ++shift;
            const unsigned long top = mask >> shift;
            return static_cast<int>(((value & mask) >> shift) * 255 / top);
        };
        pixel = WindowPixel{channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
        XDestroyImage(image);
    }
    lib.closeDisplay(display);
    return pixel;
}

}  // namespace TestSupport
