#pragma once
// A trap that fires projectiles at the player.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class FlareTrap : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(FlareTrap)
public:
    FlareTrap() = default;
    explicit FlareTrap(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    FlareTrap(const FlareTrap& prototype) : Brimwork::Sprite(prototype) {}
};
