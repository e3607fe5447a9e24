#pragma once
// An explosive appliance of the play levels (the "Appliances" prototype):
// the player's energy shot knocks it away, and a second later it blows up
// into a short-lived explosion "CExplo" that hurts robots and birds nearby.
// Its machine lists "HIT" before "IDLE".

#include <vector>

#include "game/objects/MyGame_Explosive.h"

class Applicances : public Explosive::ExplosiveSprite<Applicances, Explosive::StateOrder::HIT_FIRST> {
    CORE_DECLARE_OBJECT(Applicances)
public:
    using Base = Explosive::ExplosiveSprite<Applicances, Explosive::StateOrder::HIT_FIRST>;
    Applicances() = default;
    explicit Applicances(const std::vector<Brimwork::SpriteAnimation*>& animations) : Base(animations) {}

protected:
    Applicances(const Applicances& prototype) : Base(prototype) {}
};
