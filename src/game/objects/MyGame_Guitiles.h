#pragma once
// A tile of the level editor's palette, named after the tile it stands for.
// It lights up under the cursor, and a click on it while it is shown moves
// the selection frame "btnselect" onto it and makes its tile the one the
// editor paints. Tiles of other palette pages share its slot hidden, and a
// hidden tile never takes a click.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Guitiles : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Guitiles)
public:
    Guitiles() = default;
    explicit Guitiles(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    void Update(float dt) override;

protected:
    Guitiles(const Guitiles& prototype) : Brimwork::Sprite(prototype) {}
};
