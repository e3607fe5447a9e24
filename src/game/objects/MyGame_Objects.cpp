#include "game/objects/MyGame_Objects.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Objects, "Objects")
MYGAME_SPRITE_MAKER(Objects)
