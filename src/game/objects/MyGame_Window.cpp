#include "game/objects/MyGame_Window.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Window, "Window")
MYGAME_SPRITE_MAKER(Window)
