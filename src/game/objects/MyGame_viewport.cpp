#include "game/objects/MyGame_viewport.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(viewport, "viewport")
MYGAME_TEXT_MAKER(viewport)
