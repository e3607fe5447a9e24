#pragma once
// A checkpoint: touched by the player, it marks where the player comes back.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Checkpoint : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Checkpoint)
public:
    Checkpoint() = default;
    explicit Checkpoint(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Checkpoint(const Checkpoint& prototype) : Brimwork::Sprite(prototype) {}
};
