/*
 * Hands the depth compare code and the test and write switches to the renderer on Apply and
 * refills them on Capture, and Reset returns the defaults with both switches on.
 */
#include "renderer/Renderer_DepthBufferState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

DepthBufferState* DepthBufferState::CreateInstance() { return CORE_NEW DepthBufferState(*this); }

void DepthBufferState::Apply(IRenderer* renderer) { renderer->SetDepthBufferState(*this); }

void DepthBufferState::Capture(IRenderer* renderer) { renderer->GetDepthBufferState(*this); }

void DepthBufferState::Reset() {
    *this = DepthBufferState();
}

}  // namespace Renderer
