/*
 * Registers Heightlabel for cloning by name and as a text class.
 */
#include "game/objects/MyGame_Heightlabel.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Heightlabel, "Heightlabel")
MYGAME_TEXT_MAKER(Heightlabel)
