#pragma once
// The enemy shot: every robot, bird, boss and trap shot is a clone of the
// level's hidden "projectile" prototype named "CProj". It flies as its
// shooter sent it and removes itself on touching the player, a static line,
// listed scenery, or on leaving the view while visible.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Projectile : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Projectile)
public:
    Projectile() = default;
    explicit Projectile(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    void Update(float dt) override;

protected:
    Projectile(const Projectile& prototype) : Brimwork::Sprite(prototype) {}
};
