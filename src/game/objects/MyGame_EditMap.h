#pragma once
// The file choice's button that opens the chosen custom level in the editor.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class EditMap : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(EditMap)
public:
    EditMap() = default;
    explicit EditMap(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The click test, then the action when clicked.
    void Update(float dt) override;

protected:
    EditMap(const EditMap& prototype) : Brimwork::Sprite(prototype) {}
};
