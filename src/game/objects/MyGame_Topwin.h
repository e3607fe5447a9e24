#pragma once
// The exit at the top of a custom level.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Topwin : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Topwin)
public:
    Topwin() = default;
    explicit Topwin(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Topwin(const Topwin& prototype) : Brimwork::Sprite(prototype) {}
};
