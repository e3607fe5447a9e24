// Transforms, viewport, clears, presentation and frame read-back of the
// OpenGL device.

#include <GL/gl.h>
#include <GL/glu.h>

#include "os/OS_GL.h"
#include "renderer/Internal_OGLRenderer.h"

namespace Renderer {

namespace {

void Widen(const Math::Matrix4x4& matrix, GLdouble out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = matrix.m[i];
}

}  // namespace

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
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m_projection.m);
}

Math::Matrix4x4 OGLRenderer::GetProjectionMatrix() { return m_projection; }

void OGLRenderer::SelectTextureUnit(int32_t unit) {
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
    SelectTextureUnit(unit);
    m_textureMatrices[unit] = matrix;
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(m_textureMatrices[unit].m);
}

Math::Matrix4x4 OGLRenderer::GetTextureMatrix(int32_t unit) {
    if (unit < 0 || unit >= TEXTURE_MATRIX_COUNT) return Math::Matrix4x4();
    return m_textureMatrices[unit];
}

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

void OGLRenderer::SetViewport(const ViewportRect& viewport) {
    m_viewport = viewport;
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    glDepthRange(viewport.nearDepth, viewport.farDepth);
}

ViewportRect OGLRenderer::GetViewport() {
    GLint rect[4] = {0, 0, 0, 0};
    GLfloat range[2] = {0.0f, 1.0f};
    glGetIntegerv(GL_VIEWPORT, rect);
    glGetFloatv(GL_DEPTH_RANGE, range);
    return {rect[0], rect[1], rect[2], rect[3], range[0], range[1]};
}

void OGLRenderer::ClearColorBuffer(const Math::Color& color) {
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void OGLRenderer::ClearDepthBuffer(float depth) {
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
    if (m_waitingDepth.waiting) RestoreWaitingDepth();
    if (width <= 0 || height <= 0) return;
    m_waitingDepth = WaitingDepth{true, x, y, width, height, depth};
}

void OGLRenderer::RestoreWaitingDepth() {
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
    ExecuteRasterCommands();
    OS::SwapGLBuffers(GetNativeWindow(m_settings.window));
}

void OGLRenderer::ReadFrameBuffer(std::vector<uint8_t>& destination) {
    const int64_t width = m_settings.width > 0 ? m_settings.width : 0;
    const int64_t height = m_settings.height > 0 ? m_settings.height : 0;
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    if (alignment < 1) alignment = 1;
    const int64_t row = (width * 3 + alignment - 1) / alignment * alignment;
    destination.assign(static_cast<size_t>(row * height), 0);
    if (destination.empty()) return;
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGB, GL_UNSIGNED_BYTE,
                 destination.data());
}

}  // namespace Renderer
