/*
 * Registers GlobalCoord0 for cloning by name and as a text class.
 */
#include "game/objects/MyGame_GlobalCoord0.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(GlobalCoord0, "GlobalCoord0")
MYGAME_TEXT_MAKER(GlobalCoord0)
