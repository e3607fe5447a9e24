#pragma once
// A flare trap's projectile.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Projectile : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Projectile)
public:
    Projectile() = default;
    explicit Projectile(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Projectile(const Projectile& prototype) : Brimwork::Sprite(prototype) {}
};
