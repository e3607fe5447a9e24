/*
 * Connects the point-size state to the renderer: cloning copies the size, and Apply and Capture
 * pass the state to the renderer's point-state calls.
 */
#include "renderer/Renderer_PointState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

PointState* PointState::CreateInstance() { return CORE_NEW PointState(*this); }

void PointState::Apply(IRenderer* renderer) { renderer->SetPointState(*this); }

void PointState::Capture(IRenderer* renderer) { renderer->GetPointState(*this); }

void PointState::Reset() {
    *this = PointState();
}

}  // namespace Renderer
