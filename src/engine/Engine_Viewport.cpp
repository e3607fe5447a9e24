/*
 * Runs one drawing pass inside a window rectangle. Begin saves the renderer's viewport and scissor
 * state and narrows both to this rectangle, and End restores them. Calls must pair and not nest on
 * one viewport, since a second Begin overwrites the saved state. The background goes to the render
 * queue as a screen quad in window pixels.
 */
#include "engine/Engine_Viewport.h"

#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_TextRenderContext.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_ITexture.h"

namespace Engine {

Viewport::Viewport(int32_t xValue, int32_t yValue, int32_t widthValue, int32_t heightValue, int32_t)
    : x(xValue),
      y(yValue),
      width(widthValue),
      height(heightValue),
      m_clearColor(0.0f, 0.0f, 0.0f, 1.0f),
      m_savedViewport{xValue, yValue, widthValue, heightValue, 0.0f, 1.0f} {}

Viewport::~Viewport() = default;

// Replaces any earlier background with the texture loaded from the path.
void Viewport::SetBackground(const Core::String& path) { m_background = Renderer::LoadTexture(path, false); }
void Viewport::SetBackground(const Core::SmartPointer<Renderer::ITexture>& texture) { m_background = texture; }
Core::SmartPointer<Renderer::ITexture> Viewport::GetBackground() const { return m_background; }

void Viewport::Begin(Renderer::IRenderer* renderer) {
    m_savedViewport = renderer->GetViewport();
    renderer->GetScissorState(m_savedScissor);
    renderer->SetViewport(Renderer::ViewportRect{x, y, width, height, 0.0f, 1.0f});
    Renderer::ScissorState scissor;
    scissor.x = x;
    scissor.y = y;
    scissor.width = width;
    scissor.height = height;
    // The scissor test is switched on so that drawing outside the rectangle is discarded.
    scissor.enabled = true;
    renderer->SetScissorState(scissor);
}

void Viewport::End(Renderer::IRenderer* renderer) {
    renderer->SetViewport(m_savedViewport);
    renderer->SetScissorState(m_savedScissor);
}

void Viewport::Clear(Renderer::IRenderer* renderer) { renderer->ClearBuffers(m_clearColor, 1.0f, 0); }
void Viewport::ClearColorBuffer(Renderer::IRenderer* renderer) { renderer->ClearColorBuffer(m_clearColor); }

void Viewport::DrawBackground() {
    RenderQueue* queue = RenderQueue::GetInstance();
    // Nothing is submitted without a background or a render queue.
    if (!m_background || !queue) return;
    TextRenderContext context;
    // For x 10, y 20, width 300 and height 200, the corners are (10,20), (310,20), (310,220) and
    // (10,220): counter-clockwise from the bottom-left, matching the context's index order.
    const float left = static_cast<float>(x);
    const float bottom = static_cast<float>(y);
    const float right = static_cast<float>(x + width);
    const float top = static_cast<float>(y + height);
    context.corners[0] = Math::Vector3D(left, bottom, 0.0f);
    context.corners[1] = Math::Vector3D(right, bottom, 0.0f);
    context.corners[2] = Math::Vector3D(right, top, 0.0f);
    context.corners[3] = Math::Vector3D(left, top, 0.0f);
    // The UVs cover the whole texture once, corner for corner, so the image is stretched over the
    // rectangle.
    static const float UV[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    std::copy(UV, UV + 8, context.textureCoordinates);
    // White instead of the context's default black.
    context.color = Math::Color(1.0f, 1.0f, 1.0f, 1.0f);
    context.texture = m_background;
    queue->SubmitTextRenderContext(context);
}

}  // namespace Engine
