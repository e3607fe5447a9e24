/*
 * Connects LineState to the renderer: pooled copies, Apply and Capture through its line setter and
 * getter, Reset to defaults.
 */
#include "renderer/Renderer_LineState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

LineState* LineState::CreateInstance() { return CORE_NEW LineState(*this); }

void LineState::Apply(IRenderer* renderer) { renderer->SetLineState(*this); }

void LineState::Capture(IRenderer* renderer) { renderer->GetLineState(*this); }

void LineState::Reset() {
    *this = LineState();
}

}  // namespace Renderer
