/*
 * Registers Barrel with the class registry and as a sprite maker built from animations.
 */
#include "game/objects/MyGame_Barrel.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Barrel, "Barrel")
MYGAME_SPRITE_MAKER(Barrel)
