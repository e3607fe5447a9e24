#include "game/objects/MyGame_LevelCamera.h"

CORE_IMPLEMENT_CLONED_OBJECT(LevelCamera, "LevelCamera")
