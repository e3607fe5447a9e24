#pragma once
// The exit at the right side of a custom level.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Rightwin : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Rightwin)
public:
    Rightwin() = default;
    explicit Rightwin(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Rightwin(const Rightwin& prototype) : Brimwork::Sprite(prototype) {}
};
