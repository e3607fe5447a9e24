#pragma once
// The mini-boss's health gauge.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class miniBossHP : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(miniBossHP)
public:
    miniBossHP() = default;
    explicit miniBossHP(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    miniBossHP(const miniBossHP& prototype) : Brimwork::Sprite(prototype) {}
};
