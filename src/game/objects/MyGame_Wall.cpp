/*
 * Wall's object implementation and sprite maker, both from the shared macros.
 */
#include "game/objects/MyGame_Wall.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Wall, "Wall")
MYGAME_SPRITE_MAKER(Wall)
