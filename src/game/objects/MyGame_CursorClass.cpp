#include "game/objects/MyGame_CursorClass.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(CursorClass, "CursorClass")
MYGAME_SPRITE_MAKER(CursorClass)
