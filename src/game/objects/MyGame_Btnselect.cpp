/*
 * Registers Btnselect with the class registry and as a sprite maker from animations.
 */
#include "game/objects/MyGame_Btnselect.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Btnselect, "Btnselect")
MYGAME_SPRITE_MAKER(Btnselect)
