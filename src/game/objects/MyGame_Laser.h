#pragma once
// The mini-boss's laser shot: where it meets a standing surface of the
// level (a static segment of user id 0) it stops and sets the ground on
// fire with three short-lived clones of "ground".

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Laser : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Laser)
public:
    Laser() = default;
    explicit Laser(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    void Update(float dt) override;

protected:
    Laser(const Laser& prototype) : Brimwork::Sprite(prototype) {}
};
