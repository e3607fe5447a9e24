#include "game/objects/MyGame_MenuStart.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(MenuStart, "MenuStart")
MYGAME_SPRITE_MAKER(MenuStart)
