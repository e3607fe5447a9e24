/*
 * Registers Rightwin as a cloneable sprite with its maker; it has no update of its own.
 */
#include "game/objects/MyGame_Rightwin.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Rightwin, "Rightwin")
MYGAME_SPRITE_MAKER(Rightwin)
