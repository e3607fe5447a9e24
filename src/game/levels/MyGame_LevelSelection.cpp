#include "game/levels/MyGame_LevelSelection.h"

CORE_IMPLEMENT_OBJECT(LevelSelection, "LevelSelection")
