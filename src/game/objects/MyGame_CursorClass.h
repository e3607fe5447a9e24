#pragma once
// The sprite that follows the mouse; menu widgets are clicked through it.
// While one is in the level the GUI's own cursor is hidden. While the left
// button is held it leaves a short-lived sparkle ("ClonePS", a clone of the
// level's "cursorPS") at its point in every update.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class CursorClass : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(CursorClass)
public:
    CursorClass() = default;
    explicit CursorClass(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    void OnStart() override;
    void OnEnd() override;
    void Update(float dt) override;

    // How long each sparkle lives, in seconds.
    static constexpr float SPARKLE_LIFETIME = 0.5f;

protected:
    CursorClass(const CursorClass& prototype) : Brimwork::Sprite(prototype) {}
};
