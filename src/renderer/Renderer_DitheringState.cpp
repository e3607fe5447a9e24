/*
 * Sends the dithering switch to the renderer on Apply and reads it back on Capture, and Reset
 * turns it on again, as in the default.
 */
#include "renderer/Renderer_DitheringState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

DitheringState* DitheringState::CreateInstance() { return CORE_NEW DitheringState(*this); }

void DitheringState::Apply(IRenderer* renderer) { renderer->SetDitheringState(*this); }

void DitheringState::Capture(IRenderer* renderer) { renderer->GetDitheringState(*this); }

void DitheringState::Reset() {
    *this = DitheringState();
}

}  // namespace Renderer
