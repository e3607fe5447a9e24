#pragma once
// The title menu's entry that opens the options panel.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class OptionClass : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(OptionClass)
public:
    OptionClass() = default;
    explicit OptionClass(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    OptionClass(const OptionClass& prototype) : Brimwork::Sprite(prototype) {}
};
