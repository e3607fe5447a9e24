/*
 * Connects the shading state to the renderer: Apply and Capture call its shading set and get
 * operations, and Reset restores smooth mode 1.
 */
#include "renderer/Renderer_ShadingState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

ShadingState* ShadingState::CreateInstance() { return CORE_NEW ShadingState(*this); }

void ShadingState::Apply(IRenderer* renderer) { renderer->SetShadingState(*this); }

void ShadingState::Capture(IRenderer* renderer) { renderer->GetShadingState(*this); }

void ShadingState::Reset() {
    *this = ShadingState();
}

}  // namespace Renderer
