#pragma once
// A button that loads a custom level.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class LoadLevelButton : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(LoadLevelButton)
public:
    LoadLevelButton() = default;
    explicit LoadLevelButton(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

protected:
    LoadLevelButton(const LoadLevelButton& prototype) : Brimwork::Sprite(prototype) {}
};
