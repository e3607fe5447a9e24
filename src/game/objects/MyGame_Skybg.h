#pragma once
// The play levels' background. Its collision frame is the boundary of the
// map: the play level reshapes it to the map's size once the map is read.

#include <cstdint>
#include <vector>

#include "framework/Brimwork_Sprite.h"

class Skybg : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Skybg)
public:
    Skybg() = default;
    explicit Skybg(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // Fits the bounding rectangle and the first four line segments of the
    // current collision frame to a map of columns x rows tiles of 64 units
    // centred on the object: segment 0 the top, 1 the left, 2 the right and
    // 3 the bottom side, each facing inwards. The frame belongs to the
    // collision actor, so every object sharing the actor sees the change.
    // Nothing happens without a collision frame.
    void ResizeCollisionBox(int32_t columns, int32_t rows);

protected:
    Skybg(const Skybg& prototype) : Brimwork::Sprite(prototype) {}
};
