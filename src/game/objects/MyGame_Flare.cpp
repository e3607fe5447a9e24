/*
 * Registers Flare for cloning by name and as a sprite class.
 */
#include "game/objects/MyGame_Flare.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Flare, "Flare")
MYGAME_SPRITE_MAKER(Flare)
