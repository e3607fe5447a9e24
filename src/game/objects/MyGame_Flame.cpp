#include "game/objects/MyGame_Flame.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Flame, "Flame")
MYGAME_SPRITE_MAKER(Flame)
