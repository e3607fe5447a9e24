#pragma once
// The explosion left where something is destroyed.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Explosion : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Explosion)
public:
    Explosion() = default;
    explicit Explosion(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Explosion(const Explosion& prototype) : Brimwork::Sprite(prototype) {}
};
