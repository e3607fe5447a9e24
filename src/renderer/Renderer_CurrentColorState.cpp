/*
 * Wraps the renderer's current colour: Apply sets it from the stored colour, Capture copies the
 * renderer's value back, and Reset returns opaque white.
 */
#include "renderer/Renderer_CurrentColorState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

CurrentColorState* CurrentColorState::CreateInstance() { return CORE_NEW CurrentColorState(*this); }

void CurrentColorState::Apply(IRenderer* renderer) { renderer->SetCurrentColor(color); }

void CurrentColorState::Capture(IRenderer* renderer) { color = renderer->GetCurrentColor(); }

void CurrentColorState::Reset() { color = Math::Color{1.0f, 1.0f, 1.0f, 1.0f}; }

}  // namespace Renderer
