#pragma once
// The level editor's button back to the title menu.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Backtmc : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Backtmc)
public:
    Backtmc() = default;
    explicit Backtmc(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The click test, then the action when clicked.
    void Update(float dt) override;

protected:
    Backtmc(const Backtmc& prototype) : Brimwork::Sprite(prototype) {}
};
