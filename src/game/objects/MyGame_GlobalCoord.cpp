/*
 * Registers GlobalCoord for cloning by name and as a text class.
 */
#include "game/objects/MyGame_GlobalCoord.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(GlobalCoord, "GlobalCoord")
MYGAME_TEXT_MAKER(GlobalCoord)
