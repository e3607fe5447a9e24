/*
 * Registers EditLevel with the class registry and as a sprite maker from animations.
 */
#include "game/objects/MyGame_EditLevel.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(EditLevel, "EditLevel")
MYGAME_SPRITE_MAKER(EditLevel)
