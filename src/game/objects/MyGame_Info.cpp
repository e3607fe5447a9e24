#include "game/objects/MyGame_Info.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Info, "Info")
MYGAME_SPRITE_MAKER(Info)
