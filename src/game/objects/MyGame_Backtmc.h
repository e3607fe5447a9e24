#pragma once
// The level editor's button back to the title menu.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Backtmc : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Backtmc)
public:
    Backtmc() = default;
    explicit Backtmc(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Backtmc(const Backtmc& prototype) : Brimwork::Sprite(prototype) {}
};
