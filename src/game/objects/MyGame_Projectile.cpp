#include "game/objects/MyGame_Projectile.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Projectile, "Projectile")
MYGAME_SPRITE_MAKER(Projectile)
