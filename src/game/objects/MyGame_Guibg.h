/*
 * Declares Guibg, a sprite with no behaviour beyond Brimwork::Sprite, built from animations or
 * cloned from a prototype.
 */
#pragma once
// The background of the level editor's palette.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Guibg : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Guibg)
public:
    Guibg() = default;
    explicit Guibg(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Guibg(const Guibg& prototype) : Brimwork::Sprite(prototype) {}
};
