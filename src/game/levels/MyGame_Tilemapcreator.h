#pragma once
// The level editor.

#include "framework/Brimwork_Level.h"

class Tilemapcreator : public Brimwork::Level {
    CORE_DECLARE_OBJECT(Tilemapcreator)
public:
    Tilemapcreator() = default;
};
