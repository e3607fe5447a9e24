#include "game/objects/MyGame_miniBossHP.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(miniBossHP, "miniBossHP")
MYGAME_SPRITE_MAKER(miniBossHP)
