#pragma once
// The tutorial level: the play level's twin, with the tutorial's signs in
// its layer 1 (see PlayLevel); it plays whatever file is current, normally
// "custom0.txt".

#include "game/levels/MyGame_PlayLevel.h"

class Tutoriallevel : public PlayLevel {
    CORE_DECLARE_OBJECT(Tutoriallevel)
public:
    Tutoriallevel() : PlayLevel(CustomLevel::LevelReader::Tutorial) {}
};
