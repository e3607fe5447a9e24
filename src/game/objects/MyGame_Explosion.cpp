#include "game/objects/MyGame_Explosion.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Explosion, "Explosion")
MYGAME_SPRITE_MAKER(Explosion)
