/*
 * Registers Guibg for cloning by name and as a sprite class.
 */
#include "game/objects/MyGame_Guibg.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Guibg, "Guibg")
MYGAME_SPRITE_MAKER(Guibg)
