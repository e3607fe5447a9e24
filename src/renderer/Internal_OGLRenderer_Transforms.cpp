// Transforms, viewport, clears, presentation and frame read-back of the
// OpenGL device.

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

#include "os/OS_GL.h"
#include "os/OS_Window.h"
#include "renderer/Internal_OGLRenderer.h"

namespace Renderer {

namespace {

// GLU's project calls take doubles, so each of the 16 elements is widened in the same order.
void Widen(const Math::Matrix4x4& matrix, GLdouble out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = matrix.m[i];
}

}  // namespace

// The product is recomputed whenever either matrix changes, so world and view may be set in any
// order. The matrix mode is set here rather than relied upon.
void OGLRenderer::LoadWorldView() {
    m_worldView = m_view * m_world;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(m_worldView.m);
}

void OGLRenderer::SetWorldMatrix(const Math::Matrix4x4& matrix) {
    m_world = matrix;
    LoadWorldView();
}

Math::Matrix4x4 OGLRenderer::GetWorldMatrix() { return m_world; }

void OGLRenderer::SetViewMatrix(const Math::Matrix4x4& matrix) {
    m_view = matrix;
    LoadWorldView();
}

Math::Matrix4x4 OGLRenderer::GetViewMatrix() { return m_view; }

void OGLRenderer::SetProjectionMatrix(const Math::Matrix4x4& matrix) {
    m_projection = matrix;
    // Every matrix loader sets its own mode, so none depends on the mode the previous call left
    // behind.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m_projection.m);
}

Math::Matrix4x4 OGLRenderer::GetProjectionMatrix() { return m_projection; }

void OGLRenderer::SelectTextureUnit(int32_t unit) {
    // The limit of 32 keeps GL_TEXTURE0 + unit within the named texture units; any other request
    // falls back to recording unit 0.
    if (m_multitexture && unit >= 0 && unit < m_textureUnitCount && unit < 32) {
        m_currentTextureUnit = unit;
        if (Ext::ActiveTextureARB) Ext::ActiveTextureARB(GL_TEXTURE0 + static_cast<GLenum>(unit));
    } else {
        m_currentTextureUnit = 0;
    }
}

void OGLRenderer::SetTextureMatrix(int32_t unit, const Math::Matrix4x4& matrix) {
    // Only eight slots exist; other units are not stored.
    if (unit < 0 || unit >= TEXTURE_MATRIX_COUNT) return;
    // OpenGL keeps one texture matrix per active unit, so the unit must be selected before the
    // load.
    SelectTextureUnit(unit);
    m_textureMatrices[unit] = matrix;
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(m_textureMatrices[unit].m);
}

Math::Matrix4x4 OGLRenderer::GetTextureMatrix(int32_t unit) {
    // An out-of-range unit returns a default-constructed matrix.
    if (unit < 0 || unit >= TEXTURE_MATRIX_COUNT) return Math::Matrix4x4();
    return m_textureMatrices[unit];
}

// Uses the stored matrices and m_viewport, which is in frame pixels, so the result stays in frame
// pixels even while the window is scaled. Fails when gluProject does, for example when the clip w
// is zero.
bool OGLRenderer::WorldToScreen(Math::Vector3D& out, const Math::Vector3D& in) {
    GLdouble modelView[16], projection[16];
    Widen(m_worldView, modelView);
    Widen(m_projection, projection);
    const GLint viewport[4] = {m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height};
    GLdouble x, y, z;
    if (gluProject(in.x, in.y, in.z, modelView, projection, viewport, &x, &y, &z) != GL_TRUE) return false;
    out = Math::Vector3D(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return true;
}

// in.z is a window depth in the viewport's depth range; false means gluUnProject could not invert
// the matrices.
bool OGLRenderer::ScreenToWorld(Math::Vector3D& out, const Math::Vector3D& in) {
    GLdouble modelView[16], projection[16];
    Widen(m_worldView, modelView);
    Widen(m_projection, projection);
    const GLint viewport[4] = {m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height};
    GLdouble x, y, z;
    if (gluUnProject(in.x, in.y, in.z, modelView, projection, viewport, &x, &y, &z) != GL_TRUE) return false;
    out = Math::Vector3D(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return true;
}

// Builds the fit that maps the settings' frame size onto the window's current drawable size.
void OGLRenderer::UpdateFrameFit() {
    OS::WindowHandle* window = GetNativeWindow(m_settings.window);
    int32_t width = 0, height = 0;
    OS::GetWindowDrawableSize(window, width, height);
    const OS::FrameFit fit(m_settings.width, m_settings.height, width, height);
    // The mouse reads its positions back through the same fit: the window
    // learns the frame's size while it shows the frame scaled.
    if (fit.IsIdentity())
        OS::SetWindowFrameSize(window, 0, 0);
    else
        OS::SetWindowFrameSize(window, m_settings.width, m_settings.height);
    // An unchanged fit leaves OpenGL untouched.
    if (fit == m_fit) return;
    // Between two identity fits nothing issued depends on the fit, so only the record is updated.
    const bool placed = !(fit.IsIdentity() && m_fit.IsIdentity());
    const bool resized = fit.GetAreaWidth() != m_fit.GetAreaWidth() || fit.GetAreaHeight() != m_fit.GetAreaHeight();
    m_fit = fit;
    if (!placed) return;
    // Viewport and scissor are re-issued in window pixels for the new fit; after a size change,
    // the black frame is swapped first.
    if (resized) AdoptDrawableSize(window);
    ApplyViewport();
    ApplyScissor();
}

void OGLRenderer::AdoptDrawableSize(OS::WindowHandle* window) {
    // Mesa's software drivers take a window's new size at the next buffer
    // swap: one black frame is shown, so that the next is drawn whole.
    ClearToBlack(nullptr, 0);
    OS::SwapGLBuffers(window);
}

// Saves the clear colour, opens the colour mask so all channels clear, and afterwards restores
// both; the mask comes from the record. The scissor test is left changed, so callers re-apply the
// scissor.
void OGLRenderer::ClearToBlack(const OS::FrameRect* rects, int32_t count) {
    GLfloat clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // A count of 0 clears the whole buffer with the scissor off; otherwise each rectangle is
    // cleared through its own scissor, and empty rectangles are skipped.
    if (count == 0) {
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        glEnable(GL_SCISSOR_TEST);
        for (int32_t i = 0; i < count; ++i) {
            if (rects[i].width <= 0 || rects[i].height <= 0) continue;
            glScissor(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    }
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    const ColorMaskState& mask = *m_colorMaskState;
    glColorMask(mask.red, mask.green, mask.blue, mask.alpha);
}

void OGLRenderer::ApplyViewport() {
    // The caller's viewport is in frame pixels and is mapped into the window before OpenGL sees
    // it.
    const OS::FrameRect area = m_fit.ToArea({m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height});
    glViewport(area.x, area.y, area.width, area.height);
}

void OGLRenderer::ClearBands() {
    OS::FrameRect bands[2];
    // The bands are the window parts outside the shown frame, at most two.
    const int32_t count = m_fit.GetBands(bands);
    if (count == 0) return;
    ClearToBlack(bands, count);
    // ClearToBlack changed the scissor, so the state from the record is put back.
    ApplyScissor();
}

void OGLRenderer::SetViewport(const ViewportRect& viewport) {
    m_viewport = viewport;
    ApplyViewport();
    // The depth range is not affected by the fit.
    glDepthRange(viewport.nearDepth, viewport.farDepth);
}

ViewportRect OGLRenderer::GetViewport() {
    GLint rect[4] = {0, 0, 0, 0};
    GLfloat range[2] = {0.0f, 1.0f};
    glGetIntegerv(GL_VIEWPORT, rect);
    glGetFloatv(GL_DEPTH_RANGE, range);
    OS::FrameRect area{rect[0], rect[1], rect[2], rect[3]};
    if (!m_fit.IsIdentity()) {
        // OpenGL holds window pixels; the caller thinks in the frame's. The
        // viewport placed here reads back exactly as it was given.
        const OS::FrameRect given{m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height};
        // Mapping back with ToFrame may not reproduce the caller's numbers, so when the stored
        // viewport maps exactly onto what OpenGL holds, the stored one is returned.
        area = m_fit.ToArea(given) == area ? given : m_fit.ToFrame(area);
    }
    return {area.x, area.y, area.width, area.height, range[0], range[1]};
}

void OGLRenderer::ClearColorBuffer(const Math::Color& color) {
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void OGLRenderer::ClearDepthBuffer(float depth) {
    // A pending depth restore is either dropped or carried out before this clear.
    BeforeDepthClear();
    glClearDepth(depth);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void OGLRenderer::ClearStencilBuffer(int32_t value) {
    glClearStencil(value);
    glClear(GL_STENCIL_BUFFER_BIT);
}

void OGLRenderer::ClearBuffers(const Math::Color& color, float depth, int32_t stencil) {
    BeforeDepthClear();
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepth(depth);
    glClearStencil(stencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void OGLRenderer::RestoreDepthLater(int32_t x, int32_t y, int32_t width, int32_t height, float depth) {
    // Only one pending area is held, so an earlier one is carried out before being replaced; an
    // empty area is only dropped.
    if (m_waitingDepth.waiting) RestoreWaitingDepth();
    if (width <= 0 || height <= 0) return;
    m_waitingDepth = WaitingDepth{true, x, y, width, height, depth};
}

void OGLRenderer::RestoreWaitingDepth() {
    // Cleared first; glClear is called directly below, not through ClearDepthBuffer, so
    // BeforeDepthClear is not entered again.
    m_waitingDepth.waiting = false;
    // A clear writes depth only inside the scissor and with depth writes on.
    const ScissorState savedScissor = *m_scissorState;
    const DepthBufferState savedDepth = *m_depthBufferState;
    ScissorState area;
    area.x = m_waitingDepth.x;
    area.y = m_waitingDepth.y;
    area.width = m_waitingDepth.width;
    area.height = m_waitingDepth.height;
    area.enabled = true;
    // The temporary scissor and depth write go through the setters, so both the records and OpenGL
    // match the saved states once they are put back.
    SetScissorState(area);
    DepthBufferState writing = savedDepth;
    writing.write = true;
    SetDepthBufferState(writing);
    glClearDepth(m_waitingDepth.depth);
    glClear(GL_DEPTH_BUFFER_BIT);
    SetDepthBufferState(savedDepth);
    SetScissorState(savedScissor);
}

void OGLRenderer::BeforeDepthClear() {
    if (!m_waitingDepth.waiting) return;
    const ScissorState& scissor = *m_scissorState;
    const WaitingDepth& area = m_waitingDepth;
    // The coming clear overwrites the whole pending area when depth writes are on and the scissor
    // is off or contains it. For example, scissor {0,0,640,480} contains the area {10,10,100,50},
    // since 110 ≤ 640 and 60 ≤ 480, so the restore is dropped.
    const bool covered =
        m_depthBufferState->write &&
        (!scissor.enabled ||
         (scissor.x <= area.x && scissor.y <= area.y &&
          int64_t{scissor.x} + scissor.width >= int64_t{area.x} + area.width &&
          int64_t{scissor.y} + scissor.height >= int64_t{area.y} + area.height));
    if (covered) m_waitingDepth.waiting = false;
    else RestoreWaitingDepth();
}

void OGLRenderer::Present() {
    // Pending raster commands are drawn and the bands blacked out before the swap, so the shown
    // frame is complete.
    ExecuteRasterCommands();
    ClearBands();
    OS::SwapGLBuffers(GetNativeWindow(m_settings.window));
    // A window the window manager or the full-screen switch sized anew shows
    // the next frame scaled to its new size.
    UpdateFrameFit();
}

void OGLRenderer::ReadFrameBuffer(std::vector<uint8_t>& destination) {
    // Negative sizes count as 0, which leaves destination empty and reads nothing.
    const int64_t width = m_settings.width > 0 ? m_settings.width : 0;
    const int64_t height = m_settings.height > 0 ? m_settings.height : 0;
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    if (alignment < 1) alignment = 1;
    // Rows are padded to GL_PACK_ALIGNMENT as glReadPixels writes them: a width of 641 at
    // alignment 4 gives 1923 bytes, rounded up to 1924.
    const int64_t row = (width * 3 + alignment - 1) / alignment * alignment;
    destination.assign(static_cast<size_t>(row * height), 0);
    if (destination.empty()) return;
    glReadBuffer(GL_BACK);
    if (m_fit.IsIdentity()) {
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGB, GL_UNSIGNED_BYTE,
                     destination.data());
        return;
    }
    // The frame as drawn in the window, taken back to the settings' size:
    // each frame pixel reads the window pixel at its centre.
    const OS::FrameRect shown = m_fit.GetShown();
    // With no shown frame, destination stays zero-filled.
    if (shown.width <= 0 || shown.height <= 0) return;
    const int64_t shownRow = (int64_t{shown.width} * 3 + alignment - 1) / alignment * alignment;
    std::vector<uint8_t> window(static_cast<size_t>(shownRow * shown.height), 0);
    glReadPixels(shown.x, shown.y, shown.width, shown.height, GL_RGB, GL_UNSIGNED_BYTE, window.data());
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            int32_t areaX = 0, areaY = 0;
            m_fit.PointToArea(static_cast<int32_t>(x), static_cast<int32_t>(y), areaX, areaY);
            // Each sample is clamped into the shown rectangle, so points on its edge cannot read
            // outside the window buffer.
            const int64_t sx = std::clamp<int64_t>(int64_t{areaX} - shown.x, 0, shown.width - 1);
            const int64_t sy = std::clamp<int64_t>(int64_t{areaY} - shown.y, 0, shown.height - 1);
            const uint8_t* from = window.data() + sy * shownRow + sx * 3;
            uint8_t* to = destination.data() + y * row + x * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

}  // namespace Renderer
