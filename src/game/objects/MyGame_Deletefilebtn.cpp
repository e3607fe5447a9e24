#include "game/objects/MyGame_Deletefilebtn.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Deletefilebtn, "Deletefilebtn")
MYGAME_SPRITE_MAKER(Deletefilebtn)
