#pragma once
// A checkpoint post: touched by the player it shows its second frame for
// good; the player records the touch and restarts there.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Checkpoint : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Checkpoint)
public:
    Checkpoint() = default;
    explicit Checkpoint(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    void Update(float dt) override;

protected:
    Checkpoint(const Checkpoint& prototype) : Brimwork::Sprite(prototype) {}
};
