#include "game/objects/MyGame_Energy.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Energy, "Energy")
MYGAME_SPRITE_MAKER(Energy)
