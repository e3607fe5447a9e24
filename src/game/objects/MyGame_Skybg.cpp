#include "game/objects/MyGame_Skybg.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Skybg, "Skybg")
MYGAME_SPRITE_MAKER(Skybg)
