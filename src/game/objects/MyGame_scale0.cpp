#include "game/objects/MyGame_scale0.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(scale0, "scale0")
MYGAME_TEXT_MAKER(scale0)
