/*
 * Passes a colour mask to the renderer on Apply and reads it back on Capture, and Reset re-enables
 * all four channels.
 */
#include "renderer/Renderer_ColorMaskState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

ColorMaskState* ColorMaskState::CreateInstance() { return CORE_NEW ColorMaskState(*this); }

void ColorMaskState::Apply(IRenderer* renderer) { renderer->SetColorMaskState(*this); }

void ColorMaskState::Capture(IRenderer* renderer) { renderer->GetColorMaskState(*this); }

void ColorMaskState::Reset() {
    *this = ColorMaskState();
}

}  // namespace Renderer
