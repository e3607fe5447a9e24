#pragma once
// The title menu's "option" entry: highlighted under the cursor, a click
// opens or closes the options panel, which is the visibility of the
// full-screen toggle "fsoption" and the mute toggle "mute".

#include <vector>

#include "framework/Brimwork_Sprite.h"

class OptionClass : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(OptionClass)
public:
    OptionClass() = default;
    explicit OptionClass(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    void Update(float dt) override;

protected:
    OptionClass(const OptionClass& prototype) : Brimwork::Sprite(prototype) {}
};
