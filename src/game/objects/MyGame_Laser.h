#pragma once
// A laser of the play levels.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Laser : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Laser)
public:
    Laser() = default;
    explicit Laser(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Laser(const Laser& prototype) : Brimwork::Sprite(prototype) {}
};
