#pragma once
// The file choice's button that deletes the chosen slot's file. It acts only
// on a slot shown at full opacity (its file existed when the screen started)
// and dims the slot once the file is gone, so a second click does nothing.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Deletefilebtn : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Deletefilebtn)
public:
    Deletefilebtn() = default;
    explicit Deletefilebtn(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The hover frame, then the deletion on a click.
    void Update(float dt) override;

protected:
    Deletefilebtn(const Deletefilebtn& prototype) : Brimwork::Sprite(prototype) {}
};
