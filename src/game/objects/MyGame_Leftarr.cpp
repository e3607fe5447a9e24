/*
 * Registers Leftarr for cloning by name and as a sprite class.
 */
#include "game/objects/MyGame_Leftarr.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Leftarr, "Leftarr")
MYGAME_SPRITE_MAKER(Leftarr)
