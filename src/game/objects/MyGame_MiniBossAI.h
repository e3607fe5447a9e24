#pragma once
// The mini-boss.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class MiniBossAI : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(MiniBossAI)
public:
    MiniBossAI() = default;
    explicit MiniBossAI(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    MiniBossAI(const MiniBossAI& prototype) : Brimwork::Sprite(prototype) {}
};
