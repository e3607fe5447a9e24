#include "game/objects/MyGame_EnergyBar.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(EnergyBar, "EnergyBar")
MYGAME_SPRITE_MAKER(EnergyBar)
