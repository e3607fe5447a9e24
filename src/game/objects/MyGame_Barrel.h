#pragma once
// The explosive barrel of the level editor's palette: the same design as
// Applicances, its machine listing "IDLE" before "HIT".

#include <vector>

#include "game/objects/MyGame_Explosive.h"

class Barrel : public Explosive::ExplosiveSprite<Barrel, Explosive::StateOrder::IDLE_FIRST> {
    CORE_DECLARE_OBJECT(Barrel)
public:
    using Base = Explosive::ExplosiveSprite<Barrel, Explosive::StateOrder::IDLE_FIRST>;
    Barrel() = default;
    explicit Barrel(const std::vector<Brimwork::SpriteAnimation*>& animations) : Base(animations) {}

protected:
    Barrel(const Barrel& prototype) : Base(prototype) {}
};
