#pragma once
// The frame of the heads-up energy gauge: one unit of width per tank size.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class EnergyBar : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(EnergyBar)
public:
    EnergyBar() = default;
    explicit EnergyBar(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    void Update(float dt) override;

protected:
    EnergyBar(const EnergyBar& prototype) : Brimwork::Sprite(prototype) {}
};
