/*
 * Holds the per-frame state of one laid-out string for the overlay pass. Construction goes through
 * Reset, and the getters return the effect and texture that the owner has set.
 */
#include "engine/Engine_StringRenderContext.h"

#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_ITexture.h"

namespace Engine {

StringRenderContext::StringRenderContext() { Reset(); }

StringRenderContext::~StringRenderContext() = default;

Core::SmartPointer<Renderer::Effect> StringRenderContext::GetEffect() { return effect; }
Core::SmartPointer<Renderer::ITexture> StringRenderContext::GetTexture() { return texture; }
bool StringRenderContext::CanDraw() { return effect.Get() != nullptr && texture.Get() != nullptr; }

// Returns every field to its empty state: no geometry, no effect or texture, identity matrices,
// depth 0, opaque black, visible. CanDraw stays false until the owner sets both an effect and a
// texture again.
void StringRenderContext::Reset() {
    indices.clear();
    effect.Release();
    texture.Release();
    depth = 0.0f;
    worldMatrix.SetIdentity();
    textureMatrix.SetIdentity();
    positions.clear();
    textureCoordinates.clear();
    color = Math::Color(0.0f, 0.0f, 0.0f, 1.0f);
    visible = true;
}

}  // namespace Engine
