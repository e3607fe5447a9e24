#pragma once
// The fill of the heads-up energy gauge: its width follows the player's
// energy against the tank, times the tank's size.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Energy : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Energy)
public:
    Energy() = default;
    explicit Energy(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    void Update(float dt) override;

protected:
    Energy(const Energy& prototype) : Brimwork::Sprite(prototype) {}
};
