/*
 * Registers Rightarr as a cloneable sprite with its maker; it has no update of its own.
 */
#include "game/objects/MyGame_Rightarr.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Rightarr, "Rightarr")
MYGAME_SPRITE_MAKER(Rightarr)
