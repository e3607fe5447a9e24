#include "game/objects/MyGame_FullScreenClass.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(FullScreenClass, "FullScreenClass")
MYGAME_SPRITE_MAKER(FullScreenClass)
