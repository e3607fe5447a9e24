#pragma once
// A button that leaves the level: back to the menu, or restart it.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class BackToMenu : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(BackToMenu)
public:
    BackToMenu() = default;
    explicit BackToMenu(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The click test, then the action when clicked.
    void Update(float dt) override;

protected:
    BackToMenu(const BackToMenu& prototype) : Brimwork::Sprite(prototype) {}
};
