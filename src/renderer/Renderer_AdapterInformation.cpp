/*
 * Describes the graphics adapter and its OpenGL contexts on top of the OS layer.
 * LoadGLExtensionFunctions fetches the GL entry points and, when a context is current, points the
 * window-system slots in Ext at local wrappers over the OS layer. DummyRenderContext makes a
 * hidden window and context current so that Adapter can query the driver before the real context
 * exists. It builds the display modes, the window-system extension list, the swap and multisample
 * flags and the pixel format list. AdapterHolder counts its instances in g_adapterUsers, and the
 * first one creates the adapter whose raw pointer lives in g_adapter.
 */
#include "renderer/Renderer_AdapterInformation.h"

#include <algorithm>
#include <type_traits>

#include "os/OS_Display.h"
#include "pal/PAL_Window.h"
#include "pal/PAL_Error.h"

namespace Renderer {

namespace {

const char* const kSource = "Renderer_AdapterInformation";

// The window system's extension string, kept alive for the caller of the
// string query.
const char* PlatformExtensionsString() {
    // The string is static so the returned pointer stays valid after return. Each call overwrites
    // it, which invalidates the pointer from the previous call.
    static std::string text;
    text = OS::GetGLPlatformExtensions();
    return text.c_str();
}

bool SetSwapInterval(int32_t interval) { return OS::SetGLSwapInterval(interval); }

// The formats the current context's window offers: the one it was created with.
bool DescribePlatformFormats(std::vector<PixelFormatRequest>& formats) {
    formats.clear();
    OS::GLConfig config{};
    if (!OS::DescribeCurrentGLConfig(config)) return false;
    // A context that is single-buffered or unaccelerated gives an empty list but still reports
    // success.
    if (!config.doubleBuffer || !config.accelerated) return true;
    PixelFormatRequest format;
    // Index 1 is the only format this list ever holds.
    format.index = 1;
    format.colorBits = config.colorBits;
    format.redBits = config.redBits;
    format.greenBits = config.greenBits;
    format.blueBits = config.blueBits;
    format.alphaBits = config.alphaBits;
    format.depthBits = config.depthBits;
    format.stencilBits = config.stencilBits;
    format.samples = config.samples;
    format.sampleBuffers = config.sampleBuffers != 0;
    // The back buffer's contents are undefined after a swap.
    format.swapMethod = 3;
    formats.push_back(format);
    return true;
}

// Requested sizes are minimums; a swap method of 0 asks for none in particular.
bool ChoosePlatformFormat(const PixelFormatRequest& request, int32_t& index) {
    index = 0;
    std::vector<PixelFormatRequest> formats;
    if (!DescribePlatformFormats(formats)) return false;
    for (const PixelFormatRequest& f : formats) {
        // A format is skipped when it falls short of any requested size. It is also skipped when
        // it lacks sample buffers that were asked for, or has a different swap method when one was
        // asked for. For example, a request for 24 depth bits skips a format with 16.
        if (f.colorBits < request.colorBits || f.redBits < request.redBits || f.greenBits < request.greenBits ||
            f.blueBits < request.blueBits || f.alphaBits < request.alphaBits || f.depthBits < request.depthBits ||
            f.stencilBits < request.stencilBits || (request.sampleBuffers && !f.sampleBuffers) ||
            f.samples < request.samples || (request.swapMethod != 0 && f.swapMethod != request.swapMethod)) {
            continue;
        }
        index = f.index;
        return true;
    }
    // A search that matches nothing still returns true, with index 0. Callers tell the two apart
    // by the index, not by the result.
    return true;
}

// Not owning: the smart pointers made by CreateAdapter hold the adapter, and this pointer only
// lets GetAdapter reach it.
Adapter* g_adapter = nullptr;
// Counts the AdapterHolder instances alive.
int32_t g_adapterUsers = 0;

}  // namespace

void SplitExtensionString(const char* text, std::vector<std::string>& list) {
    if (!text) return;
    const std::string s(text);
    size_t position = 0;
    // For example, "A  B " gives "A", then "" between the two spaces, then "B"; the position then
    // equals the size and the loop ends.
    while (position < s.size()) {
        size_t end = s.find(' ', position);
        if (end == std::string::npos) end = s.size();
        list.push_back(s.substr(position, end - position));
        // Skips the space just found. When end is the size, this runs past the string and ends the
        // loop.
        position = end + 1;
    }
}

namespace Ext {
ActiveTextureFunction ActiveTextureARB = nullptr;
ActiveTextureFunction ClientActiveTextureARB = nullptr;
SecondaryColorPointerFunction SecondaryColorPointer = nullptr;
FogCoordPointerFunction FogCoordPointer = nullptr;
SecondaryColorPointerFunction SecondaryColorPointerEXT = nullptr;
BindBufferFunction BindBufferARB = nullptr;
BufferDataFunction BufferDataARB = nullptr;
BufferSubDataFunction BufferSubDataARB = nullptr;
DeleteBuffersFunction DeleteBuffersARB = nullptr;
BuffersFunction GenBuffersARB = nullptr;
MapBufferFunction MapBufferARB = nullptr;
UnmapBufferFunction UnmapBufferARB = nullptr;
GetExtensionsStringEXTFunction GetExtensionsStringEXT = nullptr;
GetExtensionsStringARBFunction GetExtensionsStringARB = nullptr;
SwapIntervalFunction SwapIntervalEXT = nullptr;
ChoosePixelFormatFunction ChoosePixelFormatARB = nullptr;
GetPixelFormatsFunction GetPixelFormatAttribivARB = nullptr;
}  // namespace Ext

void LoadGLExtensionFunctions() {
    auto load = [](auto& pointer, const char* name) {
        // The slot's own function-pointer type is taken from its declaration, so one lambda serves
        // every slot. A name the OS layer does not resolve leaves that slot null.
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(OS::GetGLProcAddress(name));
    };
    load(Ext::ActiveTextureARB, "glActiveTextureARB");
    load(Ext::ClientActiveTextureARB, "glClientActiveTextureARB");
    load(Ext::SecondaryColorPointer, "glSecondaryColorPointer");
    load(Ext::FogCoordPointer, "glFogCoordPointer");
    load(Ext::SecondaryColorPointerEXT, "glSecondaryColorPointerEXT");
    load(Ext::BindBufferARB, "glBindBufferARB");
    load(Ext::BufferDataARB, "glBufferDataARB");
    load(Ext::BufferSubDataARB, "glBufferSubDataARB");
    load(Ext::DeleteBuffersARB, "glDeleteBuffersARB");
    load(Ext::GenBuffersARB, "glGenBuffersARB");
    load(Ext::MapBufferARB, "glMapBufferARB");
    load(Ext::UnmapBufferARB, "glUnmapBufferARB");
    // The window-system queries have no per-window form here; the platform
    // string needs only the current context.
    const bool current = OS::GetCurrentGLContext() != nullptr;
    Ext::GetExtensionsStringEXT = current ? &PlatformExtensionsString : nullptr;
    // The ARB slot is always null here, so AppendWindowSystemExtensions always takes the EXT
    // branch.
    Ext::GetExtensionsStringARB = nullptr;
    Ext::SwapIntervalEXT = current ? &SetSwapInterval : nullptr;
    Ext::ChoosePixelFormatARB = current ? &ChoosePlatformFormat : nullptr;
    Ext::GetPixelFormatAttribivARB = current ? &DescribePlatformFormats : nullptr;
}

void AppendWindowSystemExtensions(std::vector<std::string>& list, const char* function, int32_t arbLine,
                                  int32_t extLine) {
    const char* text = nullptr;
    // The ARB query wins when both are set. With neither, text stays null and nothing is appended.
    if (Ext::GetExtensionsStringARB) {
        PAL::SetErrorContext("wglGetExtensionsStringARB", function, arbLine, kSource);
        text = Ext::GetExtensionsStringARB(OS::GetCurrentGLWindow());
        PAL::CheckWin32Error(text == nullptr);
    } else if (Ext::GetExtensionsStringEXT) {
        PAL::SetErrorContext("wglGetExtensionsStringEXT", function, extLine, kSource);
        text = Ext::GetExtensionsStringEXT();
        PAL::CheckWin32Error(text == nullptr);
    }
    SplitExtensionString(text, list);
}

void OpenGLExtensions::Fill() { AppendWindowSystemExtensions(wgl, "Renderer::OpenGLExtensions::Fill", 984, 991); }

// The window is made before the context, because the context is created on the window's handle.
DummyRenderContext::DummyRenderContext() : m_window(new PAL::Window(100, 100)), m_context(nullptr) {
    const char* function = "Renderer::DummyRenderContext::DummyRenderContext";
    // The window's pixel format was fixed when it was made; choosing and
    // setting one is only recorded.
    m_window->SetPixelFormat(1);
    PAL::SetErrorContext("wglCreateContext", function, 238, kSource);
    m_context = OS::CreateGLContext(m_window->GetHandle());
    PAL::CheckWin32Error(m_context == nullptr);
    PAL::SetErrorContext("wglMakeCurrent", function, 242, kSource);
    bool current = OS::MakeGLContextCurrent(m_window->GetHandle(), m_context);
    PAL::CheckWin32Error(!current);
    // The entry points are fetched while this context is current, which sets the window-system
    // slots too.
    LoadGLExtensionFunctions();
}

DummyRenderContext::~DummyRenderContext() {
    const char* function = "Renderer::DummyRenderContext::~DummyRenderContext";
    // The body runs before the window's unique_ptr frees it, so the context is released and
    // deleted while its window still exists.
    if (m_context) {
        PAL::SetErrorContext("wglMakeCurrent", function, 251, kSource);
        bool released = OS::MakeGLContextCurrent(m_window->GetHandle(), nullptr);
        PAL::CheckWin32Error(!released);
        PAL::SetErrorContext("wglDeleteContext", function, 255, kSource);
        OS::DeleteGLContext(m_context);
        PAL::CheckWin32Error(false);
    }
}

OS::WindowHandle* GetNativeWindow(PAL::Window* window) { return window ? window->GetHandle() : nullptr; }

RenderingContext::RenderingContext(PAL::Window* window)
    : m_window(window), m_context(nullptr), m_pixelFormat(window ? window->GetPixelFormat() : 0) {
    PAL::SetErrorContext("wglCreateContext", "Renderer::RenderingContext::RenderingContext", 897, kSource);
    m_context = OS::CreateGLContext(GetNativeWindow(m_window));
    PAL::CheckWin32Error(m_context == nullptr);
}

RenderingContext::~RenderingContext() {
    const char* function = "Renderer::RenderingContext::~RenderingContext";
    if (!m_context) return;
    PAL::SetErrorContext("wglMakeCurrent", function, 904, kSource);
    // Only a context that is current on this thread is let go of; another
    // one stays current.
    bool released = OS::GetCurrentGLContext() != m_context ||
                    OS::MakeGLContextCurrent(GetNativeWindow(m_window), nullptr);
    PAL::CheckWin32Error(!released);
    PAL::SetErrorContext("wglDeleteContext", function, 908, kSource);
    OS::DeleteGLContext(m_context);
    PAL::CheckWin32Error(false);
}

bool RenderingContext::MakeCurrent(PAL::Window* window) {
    const char* function = "Renderer::RenderingContext::MakeCurrent";
    if (window) {
        PAL::SetErrorContext("wglMakeCurrent", function, 935, kSource);
        // The context is released from its old window before it is moved to the new one.
        bool released = OS::MakeGLContextCurrent(GetNativeWindow(m_window), nullptr);
        PAL::CheckWin32Error(!released);
        m_window = window;
    }
    PAL::SetErrorContext("wglMakeCurrent", function, 942, kSource);
    // A null context fails without calling the OS layer.
    bool current = m_context && OS::MakeGLContextCurrent(GetNativeWindow(m_window), m_context);
    PAL::CheckWin32Error(!current);
    if (!current) return false;
    LoadGLExtensionFunctions();
    // Both lists are cleared before Fill because Fill appends; the GL list stays empty afterwards.
    m_extensions.gl.clear();
    m_extensions.wgl.clear();
    m_extensions.Fill();
    return true;
}

Adapter::Adapter()
    : m_swapControlListed(false),
      m_fullScreenActive(false),
      m_multisampleListed(false),
      m_requestedMode{100, 100, 16, 60},
      m_desktopMode{100, 100, 16, 60},
      m_window(nullptr) {
    // The member initialisers are placeholders: the desktop mode and all three flags are
    // overwritten below.
    m_displayModes.Build();
    m_desktopMode = DisplayModes::GetCurrentDisplayMode();
    // The dummy context stays current until the constructor ends, so every query below runs
    // against it.
    DummyRenderContext dummy;

    m_swapControlListed = false;
    m_fullScreenActive = false;
    m_multisampleListed = false;
    // This runs after the dummy context loaded the Ext slots, since the extension list comes
    // through them.
    FillWGLExtensions();
    // Swap control is there when the platform takes a swap interval; setting
    // the one in force changes nothing.
    m_swapControlListed = OS::SetGLSwapInterval(OS::GetGLSwapInterval());
    m_multisampleListed = OS::GLPlatformSupportsMultisample();

    // HasPixelFormatExtension is always true, so multisample support alone picks the extended
    // list.
    if (HasPixelFormatExtension() && m_multisampleListed) {
        FillExtendedPixelFormats();
    } else {
        FillNormalPixelFormats();
    }
}

Adapter::~Adapter() {
    // An adapter that is no longer the registered one leaves g_adapter alone.
    if (g_adapter == this) g_adapter = nullptr;
}

Core::SmartPointer<Adapter> Adapter::CreateAdapter() {
    Adapter* adapter = new Adapter();
    // A new adapter replaces whatever g_adapter held.
    g_adapter = adapter;
    return Core::SmartPointer<Adapter>(adapter);
}

// Wraps the global in a new smart pointer. It is null when no adapter exists.
Core::SmartPointer<Adapter> Adapter::GetAdapter() { return Core::SmartPointer<Adapter>(g_adapter); }

void Adapter::SetRequestedMode(const DisplayMode& mode) { m_requestedMode = mode; }

bool Adapter::TestDisplayMode() {
    DisplayMode closest = m_displayModes.FindClosestMode(m_requestedMode);
    // Tests the listed mode closest to the requested one, without switching the display.
    return OS::TestDisplayMode({closest.width, closest.height, closest.colorBits, closest.refreshRate});
}

bool Adapter::ChangeDisplayMode(const DisplayMode& mode) {
    DisplayMode closest = m_displayModes.FindClosestMode(mode);
    OS::DisplayModeInfo info{closest.width, closest.height, closest.colorBits, closest.refreshRate};
    if (!OS::TestDisplayMode(info)) return false;
    // Without a full-screen window the native handle is null, and the switch is left to the OS
    // layer to refuse.
    return OS::EnterFullScreen(GetNativeWindow(m_window), info);
}

void Adapter::SetFullScreen(bool on) {
    if (on) {
        // Only a change of state acts: a repeated on or off does nothing. A failed switch leaves
        // the flag unchanged.
        if (!m_fullScreenActive && ChangeDisplayMode(m_requestedMode)) m_fullScreenActive = true;
    } else {
        if (m_fullScreenActive && OS::LeaveFullScreen(GetNativeWindow(m_window))) m_fullScreenActive = false;
    }
}

bool Adapter::HasWGLExtension(const char* name) const {
    return std::find(m_wglExtensions.begin(), m_wglExtensions.end(), name) != m_wglExtensions.end();
}

// Choosing by attributes is what every platform under SDL does.
bool Adapter::HasPixelFormatExtension() const { return true; }

bool Adapter::HasSwapHint() const { return HasWGLExtension("GL_WIN_swap_hint"); }

int32_t Adapter::GetPixelFormat(const PixelFormatRequest& request) {
    if (HasPixelFormatExtension() && m_multisampleListed) return GetExtendedPixelFormat(request);
    return GetNormalPixelFormat(request);
}

int32_t Adapter::GetNormalPixelFormat(const PixelFormatRequest& request) {
    DummyRenderContext dummy;
    // The descriptor form asks for the depth, stencil and colour sizes and a
    // swap flag only when the swap hint is listed; the platform then answers
    // its closest format, never none while it offers one.
    PixelFormatRequest wanted;
    // The sizes are masked to the low eight bits. For example, 300 & 0xFF is 44, since 300 is 256
    // + 44.
    wanted.colorBits = request.colorBits & 0xFF;
    wanted.depthBits = request.depthBits & 0xFF;
    wanted.stencilBits = request.stencilBits & 0xFF;
    // A swap method is asked for only when the swap hint is listed and the request names exchange
    // or copy. Otherwise the wanted method stays 0, which matches any.
    if (HasSwapHint() && (request.swapMethod == 1 || request.swapMethod == 2)) wanted.swapMethod = request.swapMethod;
    std::vector<PixelFormatRequest> formats;
    PAL::SetErrorContext("ChoosePixelFormat", "Renderer::Adapter::GetNormalPixelFormat", 746, kSource);
    bool described = Ext::GetPixelFormatAttribivARB && Ext::GetPixelFormatAttribivARB(formats);
    PAL::CheckWin32Error(!described);
    int32_t index = 0;
    if (Ext::ChoosePixelFormatARB) Ext::ChoosePixelFormatARB(wanted, index);
    // When the choice finds nothing, the first listed format is used, so the result is 0 only when
    // no format is listed.
    if (index == 0 && !formats.empty()) index = formats.front().index;
    return index;
}

int32_t Adapter::GetExtendedPixelFormat(const PixelFormatRequest& request) {
    DummyRenderContext dummy;
    const char* function = "Renderer::Adapter::GetExtendedPixelFormat";
    PixelFormatRequest wanted = request;
    // A method outside 1 to 3 becomes 0, which accepts any format.
    wanted.swapMethod = (request.swapMethod >= 1 && request.swapMethod <= 3) ? request.swapMethod : 0;
    const int32_t lines[4] = {796, 809, 820, 831};
    const int32_t retries[3] = {1, 2, 3};
    int32_t index = 0;
    // The first attempt uses the request's own method, and the later attempts try exchange, copy
    // and then undefined. For example, a request for copy on a format whose method is undefined
    // misses copy, exchange and copy again, then matches undefined and gives index 1.
    for (int32_t attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0) wanted.swapMethod = retries[attempt - 1];
        PAL::SetErrorContext("wglChoosePixelFormatARB", function, lines[attempt], kSource);
        bool answered = Ext::ChoosePixelFormatARB && Ext::ChoosePixelFormatARB(wanted, index);
        PAL::CheckWin32Error(!answered);
        // Stops at the first attempt that answers with a format. A query that succeeds but matches
        // nothing goes on to the next method.
        if (answered && index != 0) break;
    }
    return index;
}

void Adapter::FillWGLExtensions() {
    AppendWindowSystemExtensions(m_wglExtensions, "Renderer::Adapter::FillWGLExtensions", 384, 390);
}

void Adapter::FillNormalPixelFormats() {
    std::vector<PixelFormatRequest> formats;
    PAL::SetErrorContext("DescribePixelFormat", "Renderer::Adapter::FillNormalPixelFormats", 552, kSource);
    bool described = Ext::GetPixelFormatAttribivARB && Ext::GetPixelFormatAttribivARB(formats);
    PAL::CheckWin32Error(!described);
    for (PixelFormatRequest format : formats) {
        // The descriptor form knows no multisampling, and its swap flags name
        // only exchange and copy.
        format.samples = 0;
        format.sampleBuffers = false;
        // Any swap method other than exchange or copy becomes 0.
        if (format.swapMethod != 1 && format.swapMethod != 2) format.swapMethod = 0;
        m_pixelFormats.push_back(format);
    }
}

void Adapter::FillExtendedPixelFormats() {
    std::vector<PixelFormatRequest> formats;
    PAL::SetErrorContext("wglGetPixelFormatAttribivARB", "Renderer::Adapter::FillExtendedPixelFormats", 621, kSource);
    bool described = Ext::GetPixelFormatAttribivARB && Ext::GetPixelFormatAttribivARB(formats);
    PAL::CheckWin32Error(!described);
    for (PixelFormatRequest format : formats) {
        if (m_multisampleListed) {
            if (std::find(m_sampleCounts.begin(), m_sampleCounts.end(), format.samples) == m_sampleCounts.end()) {
                // Each distinct sample count is recorded once, and the counts are sorted ascending
                // once all formats are read.
                m_sampleCounts.push_back(format.samples);
            }
        } else {
            format.samples = 0;
            format.sampleBuffers = false;
        }
        m_pixelFormats.push_back(format);
    }
    if (m_multisampleListed) std::sort(m_sampleCounts.begin(), m_sampleCounts.end());
}

AdapterHolder::AdapterHolder() {
    ++g_adapterUsers;
    // The first holder creates the adapter; later holders share it through g_adapter.
    if (g_adapterUsers == 1) {
        m_adapter = Adapter::CreateAdapter();
    } else {
        m_adapter = Adapter::GetAdapter();
    }
}

AdapterHolder::~AdapterHolder() {
    --g_adapterUsers;
    // The count drops before the reference is released; the adapter goes when the last smart
    // pointer to it does.
    m_adapter.Release();
}

int32_t AdapterHolder::GetUserCount() { return g_adapterUsers; }

}  // namespace Renderer
