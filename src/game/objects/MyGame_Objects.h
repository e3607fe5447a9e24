#pragma once
// A pick-up: energy, an extra life, a refill or the flame thrower.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Objects : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Objects)
public:
    Objects() = default;
    explicit Objects(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Objects(const Objects& prototype) : Brimwork::Sprite(prototype) {}
};
