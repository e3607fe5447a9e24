#pragma once
// One slot of the level selection.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Levelselector : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Levelselector)
public:
    Levelselector() = default;
    explicit Levelselector(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Levelselector(const Levelselector& prototype) : Brimwork::Sprite(prototype) {}
};
