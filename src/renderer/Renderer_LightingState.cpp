/*
 * Connects LightingState to the renderer: pooled copies, Apply and Capture through its lighting
 * setter and getter, Reset to member defaults.
 */
#include "renderer/Renderer_LightingState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

LightingState* LightingState::CreateInstance() { return CORE_NEW LightingState(*this); }

void LightingState::Apply(IRenderer* renderer) { renderer->SetLightingState(*this); }

void LightingState::Capture(IRenderer* renderer) { renderer->GetLightingState(*this); }

void LightingState::Reset() {
    *this = LightingState();
}

}  // namespace Renderer
