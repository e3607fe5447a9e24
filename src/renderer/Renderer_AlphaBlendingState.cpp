/*
 * Bridges a blending state and the renderer: Apply hands the fields to the renderer's setter,
 * Capture fills them from its getter, and Reset restores the declared defaults.
 */
#include "renderer/Renderer_AlphaBlendingState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

AlphaBlendingState* AlphaBlendingState::CreateInstance() { return CORE_NEW AlphaBlendingState(*this); }

void AlphaBlendingState::Apply(IRenderer* renderer) { renderer->SetAlphaBlendingState(*this); }

void AlphaBlendingState::Capture(IRenderer* renderer) { renderer->GetAlphaBlendingState(*this); }

void AlphaBlendingState::Reset() {
    *this = AlphaBlendingState();
}

}  // namespace Renderer
