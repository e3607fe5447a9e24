/*
 * Moves a fog state to and from the renderer; Reset restores every default except the colour,
 * which it saves first and writes back.
 */
#include "renderer/Renderer_FogState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

FogState* FogState::CreateInstance() { return CORE_NEW FogState(*this); }

void FogState::Apply(IRenderer* renderer) { renderer->SetFogState(*this); }

void FogState::Capture(IRenderer* renderer) { renderer->GetFogState(*this); }

void FogState::Reset() {
    const auto savedColor = color;
    *this = FogState();
    color = savedColor;
}

}  // namespace Renderer
