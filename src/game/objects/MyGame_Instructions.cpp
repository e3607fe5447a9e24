/*
 * Registers Instructions for cloning by name and as a sprite class.
 */
#include "game/objects/MyGame_Instructions.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Instructions, "Instructions")
MYGAME_SPRITE_MAKER(Instructions)
