/*
 * Defines the texturing reset and, through one macro expanded for each of the eight units, each
 * unit kind's clone, apply and capture. Each kind forwards only to the renderer calls of its own
 * number, so unit 3's state reaches SetTextureUnit3State and GetTextureUnit3State alone.
 */
#include "renderer/Renderer_TexturingState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

void TexturingState::Reset() {
    environmentMode = 1;
    filter = 0;
    wrapS = 0;
    wrapT = 0;
    enabled = false;
}

#define RENDERER_DEFINE_TEXTURE_UNIT_STATE(N)                                                                         \
    TextureUnit##N##State* TextureUnit##N##State::CreateInstance() { return CORE_NEW TextureUnit##N##State(*this); }     \
    void TextureUnit##N##State::Apply(IRenderer* renderer) { renderer->SetTextureUnit##N##State(*this); }         \
    void TextureUnit##N##State::Capture(IRenderer* renderer) { renderer->GetTextureUnit##N##State(*this); }

RENDERER_DEFINE_TEXTURE_UNIT_STATE(0)
RENDERER_DEFINE_TEXTURE_UNIT_STATE(1)
RENDERER_DEFINE_TEXTURE_UNIT_STATE(2)
RENDERER_DEFINE_TEXTURE_UNIT_STATE(3)
RENDERER_DEFINE_TEXTURE_UNIT_STATE(4)
RENDERER_DEFINE_TEXTURE_UNIT_STATE(5)
RENDERER_DEFINE_TEXTURE_UNIT_STATE(6)
RENDERER_DEFINE_TEXTURE_UNIT_STATE(7)

}  // namespace Renderer
