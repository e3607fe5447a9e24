#pragma once
// The play level, built from a custom level file.

#include "framework/Brimwork_Level.h"

class Levelscene : public Brimwork::Level {
    CORE_DECLARE_OBJECT(Levelscene)
public:
    Levelscene() = default;
};
