#pragma once
// A tile of the level editor's palette.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Guitiles : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Guitiles)
public:
    Guitiles() = default;
    explicit Guitiles(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Guitiles(const Guitiles& prototype) : Brimwork::Sprite(prototype) {}
};
