#include "game/objects/MyGame_SpecialAgent.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(SpecialAgent, "SpecialAgent")
MYGAME_SPRITE_MAKER(SpecialAgent)
