/*
 * Sends the fill mode code to the renderer on Apply and reads it back on Capture, and Reset
 * returns code 2, filled polygons.
 */
#include "renderer/Renderer_FillingState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

FillingState* FillingState::CreateInstance() { return CORE_NEW FillingState(*this); }

void FillingState::Apply(IRenderer* renderer) { renderer->SetFillingState(*this); }

void FillingState::Capture(IRenderer* renderer) { renderer->GetFillingState(*this); }

void FillingState::Reset() {
    *this = FillingState();
}

}  // namespace Renderer
