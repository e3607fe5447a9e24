#include "game/objects/MyGame_menu_chooser.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(menu_chooser, "menu_chooser")
MYGAME_SPRITE_MAKER(menu_chooser)
