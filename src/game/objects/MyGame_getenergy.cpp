#include "game/objects/MyGame_getenergy.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(getenergy, "getenergy")
MYGAME_TEXT_MAKER(getenergy)
