#include "game/objects/MyGame_scale.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(scale, "scale")
MYGAME_TEXT_MAKER(scale)
