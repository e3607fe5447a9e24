#pragma once
// A pick-up, known by its name: "energy" widens the energy tank, "refill"
// fills it, "flamer" gives the flame thrower, "recover" an extra life (which
// the player takes itself). It goes at the first touch of the player.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Objects : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Objects)
public:
    static constexpr float REFILL_AMOUNT = 800.0f;

    Objects() = default;
    explicit Objects(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    void Update(float dt) override;

protected:
    Objects(const Objects& prototype) : Brimwork::Sprite(prototype) {}
};
