/*
 * Clones, applies and captures the polygon depth offset through the renderer's triangle-offset
 * calls.
 */
#include "renderer/Renderer_TriangleOffsetState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

TriangleOffsetState* TriangleOffsetState::CreateInstance() { return CORE_NEW TriangleOffsetState(*this); }

void TriangleOffsetState::Apply(IRenderer* renderer) { renderer->SetTriangleOffsetState(*this); }

void TriangleOffsetState::Capture(IRenderer* renderer) { renderer->GetTriangleOffsetState(*this); }

// Assigning a default-built state zeroes factor and units and turns the offset off.
void TriangleOffsetState::Reset() {
    *this = TriangleOffsetState();
}

}  // namespace Renderer
