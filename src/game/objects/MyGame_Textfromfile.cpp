/*
 * Textfromfile's object implementation and text maker, both from the shared macros.
 */
#include "game/objects/MyGame_Textfromfile.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Textfromfile, "Textfromfile")
MYGAME_TEXT_MAKER(Textfromfile)
