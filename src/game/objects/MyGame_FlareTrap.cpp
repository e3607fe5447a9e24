#include "game/objects/MyGame_FlareTrap.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(FlareTrap, "FlareTrap")
MYGAME_SPRITE_MAKER(FlareTrap)
