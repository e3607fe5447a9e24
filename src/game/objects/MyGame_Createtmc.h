#pragma once
// The level editor's button that creates a new map.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Createtmc : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Createtmc)
public:
    Createtmc() = default;
    explicit Createtmc(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Createtmc(const Createtmc& prototype) : Brimwork::Sprite(prototype) {}
};
