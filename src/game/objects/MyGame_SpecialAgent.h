#pragma once
// The hovering agent of the loading picture and the screens.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class SpecialAgent : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(SpecialAgent)
public:
    SpecialAgent() = default;
    explicit SpecialAgent(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    SpecialAgent(const SpecialAgent& prototype) : Brimwork::Sprite(prototype) {}
};
