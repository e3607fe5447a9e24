#include "game/objects/MyGame_OptionClass.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(OptionClass, "OptionClass")
MYGAME_SPRITE_MAKER(OptionClass)
