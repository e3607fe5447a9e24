#pragma once
// The tutorial level, built from a custom level file.

#include "framework/Brimwork_Level.h"

class Tutoriallevel : public Brimwork::Level {
    CORE_DECLARE_OBJECT(Tutoriallevel)
public:
    Tutoriallevel() = default;
};
