#include "game/objects/MyGame_Customfile.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Customfile, "Customfile")
MYGAME_SPRITE_MAKER(Customfile)
