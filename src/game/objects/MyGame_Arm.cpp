#include "game/objects/MyGame_Arm.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Arm, "Arm")
MYGAME_SPRITE_MAKER(Arm)
