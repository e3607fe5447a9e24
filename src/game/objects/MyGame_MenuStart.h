#pragma once
// The title menu's start entry.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class MenuStart : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(MenuStart)
public:
    MenuStart() = default;
    explicit MenuStart(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The click test, then the action when clicked.
    void Update(float dt) override;

protected:
    MenuStart(const MenuStart& prototype) : Brimwork::Sprite(prototype) {}
};
