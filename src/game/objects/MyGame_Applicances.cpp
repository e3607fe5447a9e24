/*
 * Registers Applicances as a cloned object and defines its maker through MYGAME_SPRITE_MAKER.
 */
#include "game/objects/MyGame_Applicances.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Applicances, "Applicances")
MYGAME_SPRITE_MAKER(Applicances)
