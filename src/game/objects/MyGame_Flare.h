/*
 * Declares Flare, a sprite with no behaviour beyond Brimwork::Sprite, built from animations or
 * cloned from a prototype.
 */
#pragma once
// The level editor's flare-trap tiles.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Flare : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Flare)
public:
    Flare() = default;
    explicit Flare(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Flare(const Flare& prototype) : Brimwork::Sprite(prototype) {}
};
