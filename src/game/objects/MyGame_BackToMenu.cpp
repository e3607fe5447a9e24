#include "game/objects/MyGame_BackToMenu.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(BackToMenu, "BackToMenu")
MYGAME_SPRITE_MAKER(BackToMenu)
