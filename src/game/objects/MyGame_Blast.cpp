#include "game/objects/MyGame_Blast.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Blast, "Blast")
MYGAME_SPRITE_MAKER(Blast)
