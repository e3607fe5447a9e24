/*
 * Widthlabel's object implementation and text maker, both from the shared macros.
 */
#include "game/objects/MyGame_Widthlabel.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Widthlabel, "Widthlabel")
MYGAME_TEXT_MAKER(Widthlabel)
