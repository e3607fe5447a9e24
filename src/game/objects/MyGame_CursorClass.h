#pragma once
// The sprite that follows the mouse; menu widgets are clicked through it.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class CursorClass : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(CursorClass)
public:
    CursorClass() = default;
    explicit CursorClass(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    CursorClass(const CursorClass& prototype) : Brimwork::Sprite(prototype) {}
};
