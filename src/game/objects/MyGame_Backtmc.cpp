#include "game/objects/MyGame_Backtmc.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Backtmc, "Backtmc")
MYGAME_SPRITE_MAKER(Backtmc)
