#include "game/objects/MyGame_ExitClass.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(ExitClass, "ExitClass")
MYGAME_SPRITE_MAKER(ExitClass)
