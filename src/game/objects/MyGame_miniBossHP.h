#pragma once
// The mini-boss's health bar: it hangs 150 units above the boss named
// "miniboss" and shrinks horizontally with the boss's hit points.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class miniBossHP : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(miniBossHP)
public:
    miniBossHP() = default;
    explicit miniBossHP(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    void Update(float dt) override;

protected:
    miniBossHP(const miniBossHP& prototype) : Brimwork::Sprite(prototype) {}
};
