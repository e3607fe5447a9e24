#pragma once
// A window that shatters when shot.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Window : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Window)
public:
    Window() = default;
    explicit Window(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Window(const Window& prototype) : Brimwork::Sprite(prototype) {}
};
