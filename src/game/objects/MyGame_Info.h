#pragma once
// The level editor's information button.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Info : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Info)
public:
    Info() = default;
    explicit Info(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The click test, then the action when clicked.
    void Update(float dt) override;

protected:
    Info(const Info& prototype) : Brimwork::Sprite(prototype) {}
};
