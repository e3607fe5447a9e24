#include "game/objects/MyGame_Mouseinfo0.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Mouseinfo0, "Mouseinfo0")
MYGAME_TEXT_MAKER(Mouseinfo0)
