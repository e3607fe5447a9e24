#include "game/objects/MyGame_LoadLevelButton.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(LoadLevelButton, "LoadLevelButton")
MYGAME_SPRITE_MAKER(LoadLevelButton)
