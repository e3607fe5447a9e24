#pragma once
// The player's energy shot.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Blast : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Blast)
public:
    Blast() = default;
    explicit Blast(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Blast(const Blast& prototype) : Brimwork::Sprite(prototype) {}
};
