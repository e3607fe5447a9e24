#include "game/objects/MyGame_Levelselector.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Levelselector, "Levelselector")
MYGAME_SPRITE_MAKER(Levelselector)
