#pragma once
// The level editor's button that applies the typed map size.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class SetSize : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(SetSize)
public:
    SetSize() = default;
    explicit SetSize(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    SetSize(const SetSize& prototype) : Brimwork::Sprite(prototype) {}
};
