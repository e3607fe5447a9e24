#pragma once
// The play level: plays the current custom level file on the prototypes of
// its layer 1 (see PlayLevel, which it shares with the tutorial).

#include "game/levels/MyGame_PlayLevel.h"

class Levelscene : public PlayLevel {
    CORE_DECLARE_OBJECT(Levelscene)
public:
    Levelscene() : PlayLevel(CustomLevel::LevelReader::Play) {}
};
