#pragma once
// The title menu.

#include "framework/Brimwork_Level.h"

class Menu : public Brimwork::Level {
    CORE_DECLARE_OBJECT(Menu)
public:
    Menu() = default;
};
