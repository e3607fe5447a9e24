#include "game/objects/MyGame_Laser.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Laser, "Laser")
MYGAME_SPRITE_MAKER(Laser)
