#include "game/objects/MyGame_CreditBTN.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(CreditBTN, "CreditBTN")
MYGAME_SPRITE_MAKER(CreditBTN)
