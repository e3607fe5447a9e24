#include "game/objects/MyGame_jetpackstatus.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(jetpackstatus, "jetpackstatus")
MYGAME_TEXT_MAKER(jetpackstatus)
