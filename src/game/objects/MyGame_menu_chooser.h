#pragma once
// The title menu's keyboard arrow that picks an entry.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class menu_chooser : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(menu_chooser)
public:
    menu_chooser() = default;
    explicit menu_chooser(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    menu_chooser(const menu_chooser& prototype) : Brimwork::Sprite(prototype) {}
};
