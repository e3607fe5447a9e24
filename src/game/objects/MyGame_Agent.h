#pragma once
// The player character: walks, flies with the jet pack, thrusts and shoots.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Agent : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Agent)
public:
    Agent() = default;
    explicit Agent(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Agent(const Agent& prototype) : Brimwork::Sprite(prototype) {}
};
