#include "game/levels/MyGame_LevelEditSelection.h"

CORE_IMPLEMENT_OBJECT(LevelEditSelection, "LevelEditSelection")
