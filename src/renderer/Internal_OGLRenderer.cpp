/*
 * Builds and tears down the fixed-function OpenGL device. The constructor may switch the adapter
 * to full screen, then picks a pixel format and creates the rendering context. It records the GL,
 * GLU and window-system extension lists, reads the multitexture and swap-interval capabilities,
 * and sets the initial hints, matrices and viewport. ReadCapabilities reads the filled GL list,
 * and so does the free function IsGLExtensionSupported, which reaches the device through the
 * CurrentRenderer slot. CreateRenderer sets that slot and the destructor clears it.
 * ToggleFullScreen and SetDisplaySettings change m_settings later and refit the frame to the
 * window.
 */
#include "renderer/Internal_OGLRenderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "core/Core_InstanceSlot.h"
#include "core/Core_MemoryPool.h"
#include "os/OS_GL.h"
#include "pal/PAL_Window.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_Diagnostics.h"
#include "pal/PAL_Error.h"

namespace Renderer {

// The current renderer: not owning; cleared when that device goes.
using CurrentRenderer = Core::InstanceSlot<OGLRenderer>;

namespace {

// Source name handed to PAL::SetErrorContext by SetVSync.
const char* const kSource = "Internal_OGLRenderer";

// Exact match against whole extension names, so a name that is only a prefix of a listed one does
// not count.
bool Contains(const std::vector<std::string>& list, const char* name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// glGetString can return null, and mapping that to an empty string keeps every %s argument of the
// report below non-null.
const char* GLText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

// Refresh rate and colour depth follow the display's current mode, so a full-screen request with
// these defaults asks for the mode already in use. Other defaults: 24 depth bits, 8 stencil bits,
// no multisampling, no window, windowed, no vertical sync.
DisplaySettings::DisplaySettings(int32_t w, int32_t h)
    : width(w),
      height(h),
      refreshRate(DisplayModes::GetCurrentDisplayMode().refreshRate),
      multisampleCount(0),
      colorBits(DisplayModes::GetCurrentDisplayMode().colorBits),
      depthBits(24),
      stencilBits(8),
      window(nullptr),
      fullScreen(false),
      verticalSync(false) {}

// The file is opened only when diagnostics are on; otherwise m_file stays null, which Close
// accepts.
OpenGLErrorLog::OpenGLErrorLog() : m_file(nullptr) {
    if (DiagnosticsEnabled) m_file = OpenDiagnosticsFile("OpenGLErrors.txt");
}

OpenGLErrorLog::~OpenGLErrorLog() { Close(); }

// Nulling m_file after fclose lets Close run twice without closing the file again: the renderer's
// destructor calls it, and so does this class's destructor.
void OpenGLErrorLog::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

OGLRenderer::OGLRenderer(const DisplaySettings& settings)
    : m_settings(settings),
      m_multitexture(false),
      m_textureUnitCount(1),
      m_swapControl(false),
      m_viewport{0, 0, settings.width, settings.height, 0.0f, 1.0f},
      m_currentTextureUnit(0),
      m_vertexArray(nullptr),
      m_colorArray(nullptr),
      m_secondaryColorArray(nullptr),
      m_textureCoordinateArray(nullptr),
      m_normalArray(nullptr),
      m_indexArray(nullptr),
      m_indices16(false),
      m_drawCount(0),
      m_rangeFirst(0),
      m_rangeLast(0),
      m_primitiveKind(4),
      m_vertexCount(UNKNOWN_COUNT),
      m_colorCount(UNKNOWN_COUNT),
      m_secondaryColorCount(UNKNOWN_COUNT),
      m_textureCoordinateCount(UNKNOWN_COUNT),
      m_normalCount(UNKNOWN_COUNT),
      m_indexCount(UNKNOWN_COUNT),
      m_currentColor(0.0f, 0.0f, 0.0f, 1.0f),
      m_savedWindowX(0),
      m_savedWindowY(0),
      m_lineStippleEnabled(false),
      m_lineStipplePattern(0xAAAA),
      m_lineStippleFactor(1) {
    // The adapter is given the window first. A full-screen switch is only attempted when the
    // settings ask for it and the requested mode passes TestDisplayMode.
    Adapter* adapter = m_adapterHolder.Get();
    adapter->SetFullScreenWindow(m_settings.window);
    if (m_settings.fullScreen) {
        adapter->SetRequestedMode(
            {m_settings.width, m_settings.height, m_settings.colorBits, m_settings.refreshRate});
        if (adapter->TestDisplayMode()) adapter->SetFullScreen(true);
        // A switch that failed after a good test leaves a window, too.
        m_settings.fullScreen = adapter->IsFullScreenActive();
    }

    // Order matters here. The pixel format is set on the window before the context is created on
    // it, and the extension queries need that context current. ReadCapabilities searches the GL
    // list WriteOpenGLInformation fills, and SetVSync depends on m_swapControl from
    // ReadCapabilities.
    ChoosePixelFormat();
    CreateContext();
    WriteOpenGLInformation();
    ReadCapabilities();
    SetVSync();

    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glHint(GL_FOG_HINT, GL_NICEST);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);

    // World, view and projection start as identity. Only texture unit 0 gets its texture matrix
    // loaded here.
    SetWorldMatrix(Math::Matrix4x4());
    SetViewMatrix(Math::Matrix4x4());
    SetProjectionMatrix(Math::Matrix4x4());
    SelectTextureUnit(0);
    m_textureMatrices[0].SetIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(m_textureMatrices[0].m);
    SelectTextureUnit(0);

    // The fit is computed before the viewport is set, so the viewport is placed through the fit
    // for the window's current size.
    UpdateFrameFit();
    SetViewport({0, 0, m_settings.width, m_settings.height, 0.0f, 1.0f});
    // The texture registry is created last and destroyed first in the destructor.
    TextureRegistry::CreateInstance();
}

// Texture state goes first, while the context still exists. The current-renderer slot is then
// cleared so GetRenderer and IsGLExtensionSupported no longer reach this object. Queued raster
// commands are dropped without running, and the context is released before the display leaves full
// screen.
OGLRenderer::~OGLRenderer() {
    TextureRegistry::DestroyInstance();
    ReleaseTextures();
    CurrentRenderer::Clear(this);
    m_rasterCommands.clear();
    m_context.Release();
    if (m_settings.fullScreen) m_adapterHolder.Get()->SetFullScreen(false);
    m_adapterHolder.Get()->SetFullScreenWindow(nullptr);
    m_errorLog.Close();
}

void OGLRenderer::ChoosePixelFormat() {
    PixelFormatRequest request;
    request.index = 0;
    request.colorBits = m_settings.colorBits;
    request.depthBits = m_settings.depthBits;
    request.stencilBits = m_settings.stencilBits;
    request.samples = m_settings.multisampleCount;
    // Sample buffers are requested only with a sample count: 4 gives samples 4 and sampleBuffers
    // true, 0 gives neither.
    request.sampleBuffers = m_settings.multisampleCount != 0;
    request.swapMethod = 1;
    int32_t index = m_adapterHolder.Get()->GetPixelFormat(request);
    // The answer is not looked at: a format the window cannot take shows up
    // when the context is created.
    if (m_settings.window) m_settings.window->SetPixelFormat(index);
}

void OGLRenderer::CreateContext() {
    m_context = Core::SmartPointer<RenderingContext>(CORE_NEW RenderingContext(m_settings.window));
    // Made current at once; every GL call later in the constructor depends on this.
    m_context->MakeCurrent(nullptr);
}

void OGLRenderer::WriteOpenGLInformation() {
    // The lists are filled whether or not diagnostics are on, since ReadCapabilities and
    // IsGLExtensionSupported read them. Only the report file depends on diagnostics and on the
    // file opening.
    FillGLExtensions();
    FillGLUExtensions();
    FillWGLExtensions();
    if (!DiagnosticsEnabled) return;
    std::FILE* file = OpenDiagnosticsFile("OpenGL Information.txt");
    if (!file) return;
    std::fprintf(file, "Vendor\n------\n%s\n\n", GLText(GL_VENDOR));
    std::fprintf(file, "Renderer\n--------\n%s\n\n", GLText(GL_RENDERER));
    std::fprintf(file, "OpenGL Version\n--------------\n%s\n\n", GLText(GL_VERSION));
    std::fprintf(file, "GL Extensions\n-------------\n");
    for (const std::string& e : m_glExtensions) std::fprintf(file, "%s\n", e.c_str());
    std::fprintf(file, "\n");
    const GLubyte* gluVersion = gluGetString(GLU_VERSION);
    std::fprintf(file, "GLU Version\n-----------\n%s\n\n",
                 gluVersion ? reinterpret_cast<const char*>(gluVersion) : "");
    std::fprintf(file, "GLU Extensions\n--------------\n");
    for (const std::string& e : m_gluExtensions) std::fprintf(file, "%s\n", e.c_str());
    std::fprintf(file, "\n");
    std::fprintf(file, "WGL Extensions\n--------------\n");
    for (const std::string& e : m_wglExtensions) std::fprintf(file, "%s\n", e.c_str());
    std::fprintf(file, "\n");
    std::fclose(file);
}

void OGLRenderer::FillGLExtensions() {
    // Clearing first keeps a repeated call from appending duplicates.
    m_glExtensions.clear();
    SplitExtensionString(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), m_glExtensions);
}

void OGLRenderer::FillGLUExtensions() {
    m_gluExtensions.clear();
    SplitExtensionString(reinterpret_cast<const char*>(gluGetString(GLU_EXTENSIONS)), m_gluExtensions);
}

void OGLRenderer::FillWGLExtensions() {
    m_wglExtensions.clear();
    AppendWindowSystemExtensions(m_wglExtensions, "Renderer::OGLRenderer::FillWGLExtensions", 89, 95);
}

void OGLRenderer::ReadCapabilities() {
    if (Contains(m_glExtensions, "GL_ARB_multitexture")) {
        m_multitexture = true;
        // Starts at 1 so the device is treated as having one unit unless the query writes a count.
        GLint units = 1;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
        m_textureUnitCount = units;
    } else {
        // Without GL_ARB_multitexture the device counts one unit, so unit choices fall back to
        // unit 0.
        m_multitexture = false;
        m_textureUnitCount = 1;
    }
    // Swap control is there when the platform takes a swap interval (no GL
    // extension names it on this platform); setting the one in force changes
    // nothing.
    m_swapControl = OS::SetGLSwapInterval(OS::GetGLSwapInterval());
}

void OGLRenderer::SetVSync() {
    // Does nothing when swap control was not found or the entry point is missing. Otherwise it
    // applies interval 1 with vertical sync and 0 without, and reports a failed call through
    // CheckWin32Error using the context set just before.
    if (!m_swapControl || !Ext::SwapIntervalEXT) return;
    if (m_settings.verticalSync) {
        PAL::SetErrorContext("wglSwapIntervalEXT", "Renderer::OGLRenderer::SetVSync", 1285, kSource);
        bool ok = Ext::SwapIntervalEXT(1);
        PAL::CheckWin32Error(!ok);
    } else {
        PAL::SetErrorContext("wglSwapIntervalEXT", "Renderer::OGLRenderer::SetVSync", 1279, kSource);
        bool ok = Ext::SwapIntervalEXT(0);
        PAL::CheckWin32Error(!ok);
    }
}

void OGLRenderer::EnableVSync(bool enable) {
    // Stored even when swap control is unavailable, so IsVSyncEnabled reports the request, not
    // what the display does.
    m_settings.verticalSync = enable;
    SetVSync();
}

bool OGLRenderer::IsVSyncEnabled() { return m_settings.verticalSync; }

void OGLRenderer::SetDisplaySettings(const DisplaySettings& settings) {
    // Only the stored settings and the fit change here: no mode switch, pixel format or vsync call
    // happens.
    m_settings = settings;
    // The frame's size may be another now: the next frame is fitted anew.
    UpdateFrameFit();
}

DisplaySettings OGLRenderer::GetDisplaySettings() { return m_settings; }

ReservedQueryResult OGLRenderer::ReservedQuery() { return {false, 1, false}; }

void OGLRenderer::ToggleFullScreen() {
    Adapter* adapter = m_adapterHolder.Get();
    PAL::Window* window = m_settings.window;
    adapter->SetFullScreenWindow(window);
    // Going to full screen, nothing switches when the mode test fails or there is no window, but
    // vsync is still reapplied. On success, glFinish lets pending rendering complete first. The
    // window is then hidden across the display change and shown undecorated at 0,0 with the
    // settings' client size, kept on top.
    if (!m_settings.fullScreen) {
        adapter->SetRequestedMode({m_settings.width, m_settings.height, m_settings.colorBits, m_settings.refreshRate});
        if (!adapter->TestDisplayMode() || !window) {
            SetVSync();
            return;
        }
        glFinish();
        // The only place the position is saved. The way back restores it, so returning without an
        // earlier switch here puts the window at 0,0, the values set in the constructor.
        window->GetPosition(m_savedWindowX, m_savedWindowY);
        window->SetVisible(false);
        adapter->SetFullScreen(true);
        window->SetDecorated(false);
        window->SetPosition(0, 0);
        window->SetClientSize(m_settings.width, m_settings.height);
        window->SetVisible(true);
        window->SetTopMost(true);
        m_settings.fullScreen = true;
        SetVSync();
    } else {
        glFinish();
        adapter->SetFullScreen(false);
        if (window) {
            window->SetDecorated(true);
            window->SetClientSize(m_settings.width, m_settings.height);
            window->SetPosition(m_savedWindowX, m_savedWindowY);
            window->SetVisible(true);
            window->SetTopMost(false);
        }
        m_settings.fullScreen = false;
        SetVSync();
    }
    // The window has the display's size now, or its own again.
    UpdateFrameFit();
}

Core::SmartPointer<IRenderer> CreateRenderer(const DisplaySettings& settings) {
    OGLRenderer* renderer = CORE_NEW OGLRenderer(settings);
    // The device is current before the caller gets it; the slot does not own it.
    CurrentRenderer::Set(renderer);
    return Core::SmartPointer<IRenderer>(renderer);
}

Core::SmartPointer<IRenderer> GetRenderer() { return Core::SmartPointer<IRenderer>(CurrentRenderer::Get()); }

bool IsGLExtensionSupported(const char* name) {
    OGLRenderer* current = CurrentRenderer::Get();
    // False with no current device or a null name.
    if (!current || !name) return false;
    return Contains(current->GetGLExtensions(), name);
}

}  // namespace Renderer
