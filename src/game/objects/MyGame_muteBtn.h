#pragma once
// The options panel's mute toggle.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class muteBtn : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(muteBtn)
public:
    muteBtn() = default;
    explicit muteBtn(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The click test, then the action when clicked.
    void Update(float dt) override;

    // Volumes below this count as muted.
    static constexpr float MUTED = 0.0001f;

protected:
    muteBtn(const muteBtn& prototype) : Brimwork::Sprite(prototype) {}
};
