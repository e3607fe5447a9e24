#pragma once
// The level editor's box in which the map height is typed.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Textheight : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Textheight)
public:
    Textheight() = default;
    explicit Textheight(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Textheight(const Textheight& prototype) : Brimwork::Sprite(prototype) {}
};
