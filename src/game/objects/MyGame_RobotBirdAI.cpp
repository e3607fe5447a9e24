#include "game/objects/MyGame_RobotBirdAI.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(RobotBirdAI, "RobotBirdAI")
MYGAME_SPRITE_MAKER(RobotBirdAI)
