/*
 * Links an alpha-test state to the renderer: Apply sends the compare code, reference and switch to
 * its setter, Capture refills them, and Reset returns the defaults.
 */
#include "renderer/Renderer_AlphaTestingState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

AlphaTestingState* AlphaTestingState::CreateInstance() { return CORE_NEW AlphaTestingState(*this); }

void AlphaTestingState::Apply(IRenderer* renderer) { renderer->SetAlphaTestingState(*this); }

void AlphaTestingState::Capture(IRenderer* renderer) { renderer->GetAlphaTestingState(*this); }

void AlphaTestingState::Reset() {
    *this = AlphaTestingState();
}

}  // namespace Renderer
