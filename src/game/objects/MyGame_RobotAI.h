#pragma once
// The walking robot enemy.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class RobotAI : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(RobotAI)
public:
    RobotAI() = default;
    explicit RobotAI(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    RobotAI(const RobotAI& prototype) : Brimwork::Sprite(prototype) {}
};
