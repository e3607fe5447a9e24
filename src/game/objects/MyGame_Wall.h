/*
 * Wall adds no behaviour to Brimwork::Sprite; its constructors just pass the animation list or
 * prototype on.
 */
#pragma once
// A wall tile.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Wall : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Wall)
public:
    Wall() = default;
    explicit Wall(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Wall(const Wall& prototype) : Brimwork::Sprite(prototype) {}
};
