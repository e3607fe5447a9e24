#pragma once
// The barrels ("Appliances") that stand in the play levels.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Applicances : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Applicances)
public:
    Applicances() = default;
    explicit Applicances(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Applicances(const Applicances& prototype) : Brimwork::Sprite(prototype) {}
};
