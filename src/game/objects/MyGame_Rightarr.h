#pragma once
// The level editor's arrow that pages its palette on.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Rightarr : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Rightarr)
public:
    Rightarr() = default;
    explicit Rightarr(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Rightarr(const Rightarr& prototype) : Brimwork::Sprite(prototype) {}
};
