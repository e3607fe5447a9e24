#pragma once
// A sky tile of the play levels.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Skybg : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Skybg)
public:
    Skybg() = default;
    explicit Skybg(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Skybg(const Skybg& prototype) : Brimwork::Sprite(prototype) {}
};
