#pragma once
// The level editor's file choice.

#include "framework/Brimwork_Level.h"

class LevelEditSelection : public Brimwork::Level {
    CORE_DECLARE_OBJECT(LevelEditSelection)
public:
    LevelEditSelection() = default;
};
