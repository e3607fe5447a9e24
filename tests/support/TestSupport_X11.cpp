/*
 * Drives X windows from outside through libX11, loaded with dlopen on first use. Library keeps the
 * looked-up entry points in a function-local static, usable only when all eight were found. Each
 * helper opens its own Connection, which swaps in a handler that records protocol errors instead
 * of ending the program, and syncs before closing so that late errors are caught too.
 */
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
    int (*sync)(Display*, Bool) = nullptr;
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
        sync = reinterpret_cast<decltype(sync)>(::dlsym(library, "XSync"));
        setErrorHandler = reinterpret_cast<decltype(setErrorHandler)>(::dlsym(library, "XSetErrorHandler"));
        // When any symbol is missing, ready stays false and every Connection is left without a
        // display.
        ready = openDisplay && closeDisplay && internAtom && sendEvent && flush && getImage && sync && setErrorHandler;
    }
};

const X11& Library() {
    static const X11 x11;
    return x11;
}

// libX11's own handler ends the program on any protocol error, such as a
// window that is gone or not shown yet: the helpers report failure instead,
// and a test that started a process can still end it.
bool g_protocolError = false;

int RecordError(Display*, XErrorEvent*) {
    g_protocolError = true;
    return 0;
}

// One connection with the recording handler in place; the errors of its
// requests are collected before the handler is put back.
class Connection {
public:
    Connection(const X11& x, const char* name) : m_x(x) {
        m_display = x.ready ? x.openDisplay(name) : nullptr;
        if (!m_display) return;
        // Cleared first, so only errors from this connection's requests count.
        g_protocolError = false;
        m_previous = x.setErrorHandler(&RecordError);
    }
    ~Connection() {
        if (!m_display) return;
        // Syncing before the old handler returns keeps errors of still pending requests with the
        // recorder rather than the default handler.
        Settle();
        m_x.setErrorHandler(m_previous);
        m_x.closeDisplay(m_display);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* Get() const { return m_display; }
    // Waits for the answers to every request so far; whether none failed.
    bool Settle() {
        // XSync flushes the queue and waits for the server, by which time any error has reached
        // RecordError.
        m_x.sync(m_display, False);
        return !g_protocolError;
    }

private:
    const X11& m_x;
    Display* m_display = nullptr;
    XErrorHandler m_previous = nullptr;
};

}  // namespace

bool SendCloseRequest(uint64_t windowId, const char* name) {
    const X11& x = Library();
    Connection connection(x, name);
    Display* display = connection.Get();
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<::Window>(windowId);
    event.xclient.message_type = x.internAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(x.internAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask and no propagation, the event goes to the client that created the window;
    // a zero return means it could not be converted for sending.
    const bool sent = x.sendEvent(display, static_cast<::Window>(windowId), False, NoEventMask, &event) != 0;
    x.flush(display);
    // Settle also catches a BadWindow from a window that is gone.
    return connection.Settle() && sent;
}

std::optional<WindowPixel> ReadWindowPixel(uint64_t windowId, int32_t x, int32_t y, const char* name) {
    const X11& lib = Library();
    Connection connection(lib, name);
    Display* display = connection.Get();
    if (!display) return std::nullopt;
    std::optional<WindowPixel> pixel;
    // A point outside the window yields no image, and the connection records the error.
    XImage* image = lib.getImage(display, static_cast<::Window>(windowId), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image) {
        // XGetPixel and XDestroyImage are Xutil macros that call through the image's own function
        // table, so they need no lookup.
        const unsigned long value = XGetPixel(image, 0, 0);
        // Scales a masked field to 0..255: a red mask 0xF800 shifts by 11 to a top of 31, so a
        // field of 16 becomes 16 * 255 / 31 = 131 and a full field becomes 255.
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
    return pixel;
}

}  // namespace TestSupport
