#include "game/objects/MyGame_Fileread.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Fileread, "Fileread")
MYGAME_TEXT_MAKER(Fileread)
