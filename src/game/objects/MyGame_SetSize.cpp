/*
 * Registers the editor's size button as a cloned object named "SetSize".
 */
#include "game/objects/MyGame_SetSize.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(SetSize, "SetSize")
MYGAME_SPRITE_MAKER(SetSize)
