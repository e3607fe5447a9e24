#pragma once
// The level editor's barrel tile.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Barrel : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Barrel)
public:
    Barrel() = default;
    explicit Barrel(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Barrel(const Barrel& prototype) : Brimwork::Sprite(prototype) {}
};
