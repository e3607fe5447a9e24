#pragma once
// The player's flame-thrower shot.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Flame : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Flame)
public:
    Flame() = default;
    explicit Flame(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Flame(const Flame& prototype) : Brimwork::Sprite(prototype) {}
};
