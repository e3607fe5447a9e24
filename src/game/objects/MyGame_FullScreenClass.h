#pragma once
// The options panel's full-screen toggle.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class FullScreenClass : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(FullScreenClass)
public:
    FullScreenClass() = default;
    explicit FullScreenClass(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The click test, then the action when clicked.
    void Update(float dt) override;

protected:
    FullScreenClass(const FullScreenClass& prototype) : Brimwork::Sprite(prototype) {}
};
