#include "game/objects/MyGame_MiniBossAI.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(MiniBossAI, "MiniBossAI")
MYGAME_SPRITE_MAKER(MiniBossAI)
