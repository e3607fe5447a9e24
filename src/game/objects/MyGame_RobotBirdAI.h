#pragma once
// The flying robot-bird enemy.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class RobotBirdAI : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(RobotBirdAI)
public:
    RobotBirdAI() = default;
    explicit RobotBirdAI(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    RobotBirdAI(const RobotBirdAI& prototype) : Brimwork::Sprite(prototype) {}
};
