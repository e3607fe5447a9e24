#include "game/objects/MyGame_EditMap.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(EditMap, "EditMap")
MYGAME_SPRITE_MAKER(EditMap)
