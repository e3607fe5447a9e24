#pragma once
// The level selection.

#include "framework/Brimwork_Level.h"

class LevelSelection : public Brimwork::Level {
    CORE_DECLARE_OBJECT(LevelSelection)
public:
    LevelSelection() = default;
};
