/*
 * Connects the scissor rectangle state to the renderer; Reset restores the header's defaults, a
 * disabled 640 by 480 rectangle at the origin.
 */
#include "renderer/Renderer_ScissorState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

ScissorState* ScissorState::CreateInstance() { return CORE_NEW ScissorState(*this); }

void ScissorState::Apply(IRenderer* renderer) { renderer->SetScissorState(*this); }

void ScissorState::Capture(IRenderer* renderer) { renderer->GetScissorState(*this); }

void ScissorState::Reset() {
    *this = ScissorState();
}

}  // namespace Renderer
