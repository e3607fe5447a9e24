#pragma once
// A rectangle of the window, in pixels from the bottom-left corner, through
// which the scene graph draws one pass: it points the renderer's viewport and
// scissor rectangle at itself, clears its area and can show a background.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "math/Math_Color.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_ScissorState.h"

namespace Renderer {
class ITexture;
}

namespace Engine {

class Viewport : public Core::Object {
public:
    // The fifth argument is unused; callers pass 0.
    Viewport(int32_t x, int32_t y, int32_t width, int32_t height, int32_t reserved = 0);
    ~Viewport() override;

    void SetClearColor(const Math::Color& color) { m_clearColor = color; }
    const Math::Color& GetClearColor() const { return m_clearColor; }
    // The picture file's full path.
    void SetBackground(const Core::String& path);
    void SetBackground(const Core::SmartPointer<Renderer::ITexture>& texture);
    Core::SmartPointer<Renderer::ITexture> GetBackground() const;

    // Saves the renderer's viewport and scissor state and sets both to this
    // rectangle; End puts them back.
    void Begin(Renderer::IRenderer* renderer);
    void End(Renderer::IRenderer* renderer);
    // Colour with the clear colour, depth with 1, stencil with 0.
    void Clear(Renderer::IRenderer* renderer);
    void ClearColorBuffer(Renderer::IRenderer* renderer);
    // Hands the background, when there is one, to the render queue.
    void DrawBackground();

    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;

private:
    Math::Color m_clearColor;
    Renderer::ViewportRect m_savedViewport;
    Renderer::ScissorState m_savedScissor;
    Core::SmartPointer<Renderer::ITexture> m_background;
};

}  // namespace Engine
