#pragma once
// The options panel's full-screen toggle.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class FullScreenClass : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(FullScreenClass)
public:
    FullScreenClass() = default;
    explicit FullScreenClass(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    FullScreenClass(const FullScreenClass& prototype) : Brimwork::Sprite(prototype) {}
};
