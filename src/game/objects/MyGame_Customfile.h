#pragma once
// One custom level slot of the level editor's file choice.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Customfile : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Customfile)
public:
    Customfile() = default;
    explicit Customfile(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Customfile(const Customfile& prototype) : Brimwork::Sprite(prototype) {}
};
