/*
 * Connects the stencil test state to the renderer; Reset rebuilds it from the defaults: disabled,
 * compare function code 7, and both masks all ones.
 */
#include "renderer/Renderer_StencilBufferState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

StencilBufferState* StencilBufferState::CreateInstance() { return CORE_NEW StencilBufferState(*this); }

void StencilBufferState::Apply(IRenderer* renderer) { renderer->SetStencilBufferState(*this); }

void StencilBufferState::Capture(IRenderer* renderer) { renderer->GetStencilBufferState(*this); }

void StencilBufferState::Reset() {
    *this = StencilBufferState();
}

}  // namespace Renderer
