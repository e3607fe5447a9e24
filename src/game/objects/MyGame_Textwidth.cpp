/*
 * Textwidth's object implementation and sprite maker, both from the shared macros.
 */
#include "game/objects/MyGame_Textwidth.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Textwidth, "Textwidth")
MYGAME_SPRITE_MAKER(Textwidth)
