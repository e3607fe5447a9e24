#pragma once
// A breakable window: a dashing player shatters it with a glass sound; it
// is removed when the shattering animation has played.

#include <cstdint>
#include <vector>

#include "framework/Brimwork_Sprite.h"

class Window : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Window)
public:
    Window() = default;
    explicit Window(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    enum Animation : uint32_t { ANIMATION_WHOLE = 0, ANIMATION_SHATTER = 1 };
    static constexpr float GLASS_SOUND_LIFE = 2.0f;

    void Update(float dt) override;

protected:
    Window(const Window& prototype) : Brimwork::Sprite(prototype) {}
};
