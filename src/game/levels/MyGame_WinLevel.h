#pragma once
// The win screen, and the lose screen.

#include "framework/Brimwork_Level.h"

class WinLevel : public Brimwork::Level {
    CORE_DECLARE_OBJECT(WinLevel)
public:
    WinLevel() = default;
};
