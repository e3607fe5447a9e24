#pragma once
// The level editor's arrow that pages its palette back.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Leftarr : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Leftarr)
public:
    Leftarr() = default;
    explicit Leftarr(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Leftarr(const Leftarr& prototype) : Brimwork::Sprite(prototype) {}
};
