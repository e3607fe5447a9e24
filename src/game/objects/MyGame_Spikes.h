/*
 * Spikes adds no behaviour to Brimwork::Sprite; its constructors only forward the animation list
 * or the prototype to it.
 */
#pragma once
// The level editor's spike tiles.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Spikes : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Spikes)
public:
    Spikes() = default;
    explicit Spikes(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Spikes(const Spikes& prototype) : Brimwork::Sprite(prototype) {}
};
