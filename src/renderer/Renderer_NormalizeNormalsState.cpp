/*
 * Connects NormalizeNormalsState to the renderer's setter and getter, and makes pooled copies.
 */
#include "renderer/Renderer_NormalizeNormalsState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

NormalizeNormalsState* NormalizeNormalsState::CreateInstance() { return CORE_NEW NormalizeNormalsState(*this); }

void NormalizeNormalsState::Apply(IRenderer* renderer) { renderer->SetNormalizeNormalsState(*this); }

void NormalizeNormalsState::Capture(IRenderer* renderer) { renderer->GetNormalizeNormalsState(*this); }

// Assigning a default-constructed object sets enabled back to false.
void NormalizeNormalsState::Reset() {
    *this = NormalizeNormalsState();
}

}  // namespace Renderer
