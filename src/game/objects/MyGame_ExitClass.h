#pragma once
// The title menu's entry that ends the game.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class ExitClass : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(ExitClass)
public:
    ExitClass() = default;
    explicit ExitClass(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The click test, then the action when clicked.
    void Update(float dt) override;

protected:
    ExitClass(const ExitClass& prototype) : Brimwork::Sprite(prototype) {}
};
