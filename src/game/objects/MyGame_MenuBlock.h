#pragma once
// The level selection's drop-down panel.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class MenuBlock : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(MenuBlock)
public:
    MenuBlock() = default;
    explicit MenuBlock(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    MenuBlock(const MenuBlock& prototype) : Brimwork::Sprite(prototype) {}
};
