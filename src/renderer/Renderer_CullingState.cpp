/*
 * Sends the culling face code and switch to the renderer on Apply and fills them from it on
 * Capture, and Reset returns back-face culling, enabled.
 */
#include "renderer/Renderer_CullingState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

CullingState* CullingState::CreateInstance() { return CORE_NEW CullingState(*this); }

void CullingState::Apply(IRenderer* renderer) { renderer->SetCullingState(*this); }

void CullingState::Capture(IRenderer* renderer) { renderer->GetCullingState(*this); }

void CullingState::Reset() {
    *this = CullingState();
}

}  // namespace Renderer
