#include "game/objects/MyGame_MenuBlock.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(MenuBlock, "MenuBlock")
MYGAME_SPRITE_MAKER(MenuBlock)
