#pragma once
// One slot button of the level editor's file choice ("custom5" to
// "custom9"). Clicking it moves the frame "btnselect" onto it and makes its
// file the game's current level file; a dimmed slot (no file yet) can be
// chosen too, and the editor creates its file when it saves.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Customfile : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Customfile)
public:
    Customfile() = default;
    explicit Customfile(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The hover frame, then the choice on a click while shown.
    void Update(float dt) override;

protected:
    Customfile(const Customfile& prototype) : Brimwork::Sprite(prototype) {}
};
