#pragma once
// The graphics adapter as the engine sees it: the desktop's display modes, the
// full-screen mode, the pixel formats and window-system extensions of the
// driver, and the OpenGL contexts the device draws with.
//
// Pixel formats are an emulation: a window's pixel layout is fixed when the
// window is created (with the attributes the OS layer sets for every GL
// window), so the platform offers exactly one format, index 1, describing what
// a GL window really gets. Choosing keeps the original rules (requested sizes
// are minimums; the swap method is retried as exchange, copy, undefined) and
// answers 1 or, when nothing matches, 0. The "WGL" list holds the window
// system's own extension string (GLX or EGL).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Core_Object.h"
#include "os/OS_GL.h"
#include "renderer/Renderer_DisplayModes.h"

namespace PAL {
class Window;
}

namespace Renderer {

struct PixelFormatRequest {
    int32_t index = 0;
    int32_t colorBits = 0;
    int32_t redBits = 0;
    int32_t greenBits = 0;
    int32_t blueBits = 0;
    int32_t alphaBits = 0;
    int32_t depthBits = 0;
    int32_t stencilBits = 0;
    int32_t samples = 0;
    bool sampleBuffers = false;
    int32_t swapMethod = 0;  // 1 exchange, 2 copy, 3 undefined, 0 none of these
};

// Cuts an extension string at single spaces into the list (appending). Two
// spaces in a row give an empty entry; a trailing space gives none.
void SplitExtensionString(const char* text, std::vector<std::string>& list);

// Entry points fetched each time a context becomes current; null when the
// driver lacks one. The window-system ones are served by the OS layer.
namespace Ext {
using ActiveTextureFunction = void (*)(uint32_t unit);
using SecondaryColorPointerFunction = void (*)(int32_t size, uint32_t type, int32_t stride, const void* pointer);
using FogCoordPointerFunction = void (*)(uint32_t type, int32_t stride, const void* pointer);
using BindBufferFunction = void (*)(uint32_t target, uint32_t buffer);
using BufferDataFunction = void (*)(uint32_t target, std::ptrdiff_t size, const void* data, uint32_t usage);
using BufferSubDataFunction = void (*)(uint32_t target, std::ptrdiff_t offset, std::ptrdiff_t size, const void* data);
using BuffersFunction = void (*)(int32_t count, uint32_t* buffers);
using DeleteBuffersFunction = void (*)(int32_t count, const uint32_t* buffers);
using MapBufferFunction = void* (*)(uint32_t target, uint32_t access);
using UnmapBufferFunction = uint8_t (*)(uint32_t target);
using GetExtensionsStringARBFunction = const char* (*)(OS::WindowHandle* window);
using GetExtensionsStringEXTFunction = const char* (*)();
using SwapIntervalFunction = bool (*)(int32_t interval);
using ChoosePixelFormatFunction = bool (*)(const PixelFormatRequest& request, int32_t& index);
using GetPixelFormatsFunction = bool (*)(std::vector<PixelFormatRequest>& formats);

extern ActiveTextureFunction ActiveTextureARB;
extern ActiveTextureFunction ClientActiveTextureARB;
extern SecondaryColorPointerFunction SecondaryColorPointer;
extern FogCoordPointerFunction FogCoordPointer;
extern SecondaryColorPointerFunction SecondaryColorPointerEXT;
extern BindBufferFunction BindBufferARB;
extern BufferDataFunction BufferDataARB;
extern BufferSubDataFunction BufferSubDataARB;
extern DeleteBuffersFunction DeleteBuffersARB;
extern BuffersFunction GenBuffersARB;
extern MapBufferFunction MapBufferARB;
extern UnmapBufferFunction UnmapBufferARB;
extern GetExtensionsStringEXTFunction GetExtensionsStringEXT;
extern GetExtensionsStringARBFunction GetExtensionsStringARB;
extern SwapIntervalFunction SwapIntervalEXT;
extern ChoosePixelFormatFunction ChoosePixelFormatARB;
extern GetPixelFormatsFunction GetPixelFormatAttribivARB;
}  // namespace Ext

// Appends the window-system extension list of the current context, through
// whichever of the two string queries the driver offers. A failed query is
// reported under the caller's function name and its line for that query.
void AppendWindowSystemExtensions(std::vector<std::string>& list, const char* function, int32_t arbLine,
                                  int32_t extLine);

void LoadGLExtensionFunctions();

// The GL list stays empty; the WGL list holds the window system's extensions.
struct OpenGLExtensions {
    std::vector<std::string> gl;
    std::vector<std::string> wgl;
    void Fill();
};

// A hidden 100 x 100 window with a current context of its own, so that the
// driver can be questioned before the real window's context exists.
class DummyRenderContext {
public:
    DummyRenderContext();
    ~DummyRenderContext();
    DummyRenderContext(const DummyRenderContext&) = delete;
    DummyRenderContext& operator=(const DummyRenderContext&) = delete;

    PAL::Window* GetWindow() const { return m_window.get(); }

private:
    std::unique_ptr<PAL::Window> m_window;
    OS::GLContext m_context;
};

// The device's own context on the application's window.
class RenderingContext : public Core::Object {
public:
    explicit RenderingContext(PAL::Window* window);
    ~RenderingContext() override;

    // With a window, the context moves to it; then it is made current, the
    // entry points are fetched again and the extension lists refilled.
    bool MakeCurrent(PAL::Window* window);

    PAL::Window* GetWindow() const { return m_window; }
    int32_t GetPixelFormat() const { return m_pixelFormat; }
    const OpenGLExtensions& GetExtensions() const { return m_extensions; }

private:
    OpenGLExtensions m_extensions;
    PAL::Window* m_window;
    OS::GLContext m_context;
    int32_t m_pixelFormat;
};

// The platform window behind an engine window.
OS::WindowHandle* GetNativeWindow(PAL::Window* window);

class Adapter : public Core::Object {
public:
    Adapter();
    ~Adapter() override;

    static Core::SmartPointer<Adapter> CreateAdapter();
    static Core::SmartPointer<Adapter> GetAdapter();

    void SetRequestedMode(const DisplayMode& mode);
    const DisplayMode& GetRequestedMode() const { return m_requestedMode; }
    const DisplayMode& GetDesktopMode() const { return m_desktopMode; }
    bool TestDisplayMode();
    bool ChangeDisplayMode(const DisplayMode& mode);
    void SetFullScreen(bool on);
    bool IsFullScreenActive() const { return m_fullScreenActive; }

    // The window the display switch applies to (SDL switches a window, not
    // the whole display). Without one, a switch fails.
    void SetFullScreenWindow(PAL::Window* window) { m_window = window; }

    int32_t GetPixelFormat(const PixelFormatRequest& request);
    int32_t GetNormalPixelFormat(const PixelFormatRequest& request);
    int32_t GetExtendedPixelFormat(const PixelFormatRequest& request);
    bool HasPixelFormatExtension() const;
    bool HasSwapHint() const;
    bool IsSwapControlListed() const { return m_swapControlListed; }
    bool IsMultisampleListed() const { return m_multisampleListed; }

    DisplayModes& GetDisplayModes() { return m_displayModes; }
    const std::vector<PixelFormatRequest>& GetPixelFormats() const { return m_pixelFormats; }
    const std::vector<int32_t>& GetSampleCounts() const { return m_sampleCounts; }
    const std::vector<std::string>& GetWGLExtensions() const { return m_wglExtensions; }

private:
    void FillWGLExtensions();
    void FillNormalPixelFormats();
    void FillExtendedPixelFormats();
    bool HasWGLExtension(const char* name) const;

    bool m_swapControlListed;
    bool m_fullScreenActive;
    bool m_multisampleListed;
    DisplayModes m_displayModes;
    DisplayMode m_requestedMode;
    DisplayMode m_desktopMode;
    std::vector<PixelFormatRequest> m_pixelFormats;
    std::vector<int32_t> m_sampleCounts;
    std::vector<std::string> m_wglExtensions;
    PAL::Window* m_window;
};

// Keeps the process-wide adapter alive: the first holder creates it, the last
// one to go releases it.
class AdapterHolder {
public:
    AdapterHolder();
    ~AdapterHolder();
    AdapterHolder(const AdapterHolder&) = delete;
    AdapterHolder& operator=(const AdapterHolder&) = delete;

    Adapter* Get() const { return m_adapter.Get(); }
    static int32_t GetUserCount();

private:
    Core::SmartPointer<Adapter> m_adapter;
};

}  // namespace Renderer
