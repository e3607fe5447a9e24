/*
 * Declares Instructions, a plain sprite that the Info button finds by the name "instructions" and
 * shows or hides.
 */
#pragma once
// The level editor's instructions panel.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Instructions : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Instructions)
public:
    Instructions() = default;
    explicit Instructions(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Instructions(const Instructions& prototype) : Brimwork::Sprite(prototype) {}
};
