#pragma once
// The file choice's button that deletes the chosen custom level.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Deletefilebtn : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Deletefilebtn)
public:
    Deletefilebtn() = default;
    explicit Deletefilebtn(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    Deletefilebtn(const Deletefilebtn& prototype) : Brimwork::Sprite(prototype) {}
};
