/*
 * Thin layer over SDL's OpenGL calls. Each function turns an engine WindowHandle into its SDL
 * window with GetSDLWindow (or back with FindWindow), and failures are recorded through
 * SetLastError with SDL's message. Context queries, the swap interval and entry-point lookups act
 * on whatever context SDL holds current, so CreateGLContext or MakeGLContextCurrent must have run
 * first. The window-system extension string is read by looking up GLX or EGL functions at run
 * time, with UsesGLX choosing which, and the multisample check searches that string.
 */
#include "os/OS_GL.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <string>

#include "os/OS_Error.h"
#include "os/OS_Window.h"
#include "os/OS_WindowInternal.h"

namespace OS {

namespace {

void RecordSDLError() { SetLastError(kPlatformErrorCode, SDL_GetError()); }

// A context asked for on a window that was never made fails for the reason
// the window was not: that is the cause to name, not the missing window.
void RecordNoWindow() {
    // An empty failure text falls back to a generic message, so the recorded error is never blank.
    const std::string cause = GetWindowFailure();
    SetLastError(kPlatformErrorCode, cause.empty() ? std::string("no window to draw into") : cause);
}

// SDL on X11 talks GLX unless told to use EGL; elsewhere it uses EGL.
bool UsesGLX() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    // An unset hint reads as false, so on X11 GLX is used unless EGL is forced.
    return !SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE);
}

}  // namespace

GLContext CreateGLContext(WindowHandle* window) {
    SDL_Window* native = GetSDLWindow(window);
    // Without an SDL window the error recorded is the window's own failure, and SDL is not called.
    if (!native) {
        RecordNoWindow();
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(native);
    if (!context) RecordSDLError();
    return context;
}

bool MakeGLContextCurrent(WindowHandle* window, GLContext context) {
    SDL_Window* native = GetSDLWindow(window);
    // A null context with no window still reaches SDL_GL_MakeCurrent, which is how the current
    // context is released; only a real context needs a window.
    if (context && !native) {
        RecordNoWindow();
        return false;
    }
    if (SDL_GL_MakeCurrent(native, static_cast<SDL_GLContext>(context)) != 0) {
        RecordSDLError();
        return false;
    }
    return true;
}

void DeleteGLContext(GLContext context) {
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

GLContext GetCurrentGLContext() { return SDL_GL_GetCurrentContext(); }

WindowHandle* GetCurrentGLWindow() { return FindWindow(SDL_GL_GetCurrentWindow()); }

void SwapGLBuffers(WindowHandle* window) {
    if (SDL_Window* native = GetSDLWindow(window)) SDL_GL_SwapWindow(native);
}

bool SetGLSwapInterval(int32_t interval) {
    // Without a current context this answers false and leaves the last error untouched.
    if (!SDL_GL_GetCurrentContext()) return false;
    return SDL_GL_SetSwapInterval(interval) == 0;
}

int32_t GetGLSwapInterval() { return SDL_GL_GetSwapInterval(); }

void* GetGLProcAddress(const char* name) {
    if (!name || !SDL_GL_GetCurrentContext()) return nullptr;
    return SDL_GL_GetProcAddress(name);
}

std::string GetGLPlatformExtensions() {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window || !SDL_GL_GetCurrentContext()) return std::string();
    const char* text = nullptr;
    if (UsesGLX()) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        // The X display comes from SDL's window-manager info; any subsystem other than X11 gives
        // an empty string.
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::string();
        using QueryExtensions = const char* (*)(Display*, int);
        auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
        // glXQueryExtensionsString is found through SDL's loader rather than linked, and asked
        // about the display's default screen.
        if (query) text = query(info.info.x11.display, DefaultScreen(info.info.x11.display));
    } else {
        using GetDisplay = void* (*)();
        using QueryString = const char* (*)(void*, int32_t);
        const int32_t extensions = 0x3055;  // EGL_EXTENSIONS
        auto getDisplay = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
        auto query = reinterpret_cast<QueryString>(SDL_GL_GetProcAddress("eglQueryString"));
        // A missing EGL function or no current display leaves text null, so the answer is empty.
        if (getDisplay && query) {
            void* display = getDisplay();
            if (display) text = query(display, extensions);
        }
    }
    return text ? std::string(text) : std::string();
}

bool GLPlatformSupportsMultisample() {
    if (!UsesGLX()) return true;  // multisampled configurations are core EGL
    // Padding with spaces makes the search match whole names only, so a longer extension name that
    // begins with one of these cannot count as a match.
    std::string text = " " + GetGLPlatformExtensions() + " ";
    return text.find(" GLX_ARB_multisample ") != std::string::npos ||
           text.find(" GLX_SGIS_multisample ") != std::string::npos;
}

bool DescribeCurrentGLConfig(GLConfig& config) {
    if (!SDL_GL_GetCurrentContext()) return false;
    int value = 0;
    auto get = [&value](SDL_GLattr attribute) {
        // value is reset before each query, so an attribute SDL cannot report reads as 0 instead
        // of the previous attribute's value.
        value = 0;
        SDL_GL_GetAttribute(attribute, &value);
        return static_cast<int32_t>(value);
    };
    config.colorBits = get(SDL_GL_BUFFER_SIZE);
    config.redBits = get(SDL_GL_RED_SIZE);
    config.greenBits = get(SDL_GL_GREEN_SIZE);
    config.blueBits = get(SDL_GL_BLUE_SIZE);
    config.alphaBits = get(SDL_GL_ALPHA_SIZE);
    config.depthBits = get(SDL_GL_DEPTH_SIZE);
    config.stencilBits = get(SDL_GL_STENCIL_SIZE);
    config.sampleBuffers = get(SDL_GL_MULTISAMPLEBUFFERS);
    config.samples = get(SDL_GL_MULTISAMPLESAMPLES);
    config.doubleBuffer = get(SDL_GL_DOUBLEBUFFER) != 0;
    config.accelerated = get(SDL_GL_ACCELERATED_VISUAL) != 0;
    return true;
}

}  // namespace OS
