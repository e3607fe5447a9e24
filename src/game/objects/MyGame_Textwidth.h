#pragma once
// The level editor's box in which the map width is typed.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Textwidth : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Textwidth)
public:
    Textwidth() = default;
    explicit Textwidth(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Textwidth(const Textwidth& prototype) : Brimwork::Sprite(prototype) {}
};
