#pragma once
// The title menu's entry to the level editor.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class EditLevel : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(EditLevel)
public:
    EditLevel() = default;
    explicit EditLevel(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The click test, then the action when clicked.
    void Update(float dt) override;

protected:
    EditLevel(const EditLevel& prototype) : Brimwork::Sprite(prototype) {}
};
