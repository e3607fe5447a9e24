#pragma once
// Sprite animations without a texture, for tests of playback and streams:
// 32 x 16 cells, frame i at column i % 4 and row i / 4.

#include <vector>

#include "core/Core_Object.h"
#include "engine/Engine_SpriteAnimation.h"

namespace TestSupport {

inline Core::SmartPointer<Engine::SpriteAnimation> TexturelessAnimation(const char* name, int32_t frames,
                                                                        float delay = 0.1f) {
    std::vector<Engine::SpriteFrame> list;
    for (int32_t i = 0; i < frames; ++i) list.push_back(Engine::SpriteFrame{i % 4, i / 4, delay});
    Core::SmartPointer<Engine::SpriteAnimation> animation(
        new Engine::SpriteAnimation(Core::SmartPointer<Renderer::ITexture>(), 32, 16, list));
    animation->SetName(name);
    return animation;
}

}  // namespace TestSupport
