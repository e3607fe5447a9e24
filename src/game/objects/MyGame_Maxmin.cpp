/*
 * Only Maxmin's object and sprite-maker macros; it adds nothing to Brimwork::Sprite.
 */
#include "game/objects/MyGame_Maxmin.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Maxmin, "Maxmin")
MYGAME_SPRITE_MAKER(Maxmin)
