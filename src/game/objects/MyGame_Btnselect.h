#pragma once
// The selection frame of the level editor's palette and of the file choice.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Btnselect : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Btnselect)
public:
    Btnselect() = default;
    explicit Btnselect(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Btnselect(const Btnselect& prototype) : Brimwork::Sprite(prototype) {}
};
