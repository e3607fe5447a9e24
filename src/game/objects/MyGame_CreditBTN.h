#pragma once
// The title menu's entry to the credits.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class CreditBTN : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(CreditBTN)
public:
    CreditBTN() = default;
    explicit CreditBTN(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The click test, then the action when clicked.
    void Update(float dt) override;

protected:
    CreditBTN(const CreditBTN& prototype) : Brimwork::Sprite(prototype) {}
};
