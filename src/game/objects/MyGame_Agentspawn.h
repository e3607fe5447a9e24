#pragma once
// The marker on which the player appears in a custom level.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Agentspawn : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Agentspawn)
public:
    Agentspawn() = default;
    explicit Agentspawn(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Agentspawn(const Agentspawn& prototype) : Brimwork::Sprite(prototype) {}
};
