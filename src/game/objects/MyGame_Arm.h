#pragma once
// The player's weapon arm, which aims at the mouse and fires the shots.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Arm : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Arm)
public:
    Arm() = default;
    explicit Arm(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Arm(const Arm& prototype) : Brimwork::Sprite(prototype) {}
};
