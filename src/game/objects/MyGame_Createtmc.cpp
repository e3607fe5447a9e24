/*
 * Registers Createtmc as a class and as a sprite maker; it adds no behaviour.
 */
#include "game/objects/MyGame_Createtmc.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Createtmc, "Createtmc")
MYGAME_SPRITE_MAKER(Createtmc)
