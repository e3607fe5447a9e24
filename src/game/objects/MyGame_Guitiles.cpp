#include "game/objects/MyGame_Guitiles.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Guitiles, "Guitiles")
MYGAME_SPRITE_MAKER(Guitiles)
