#pragma once
// The level editor's toggle that shows or hides its palette.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Maxmin : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Maxmin)
public:
    Maxmin() = default;
    explicit Maxmin(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Maxmin(const Maxmin& prototype) : Brimwork::Sprite(prototype) {}
};
