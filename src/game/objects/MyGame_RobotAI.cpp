#include "game/objects/MyGame_RobotAI.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(RobotAI, "RobotAI")
MYGAME_SPRITE_MAKER(RobotAI)
