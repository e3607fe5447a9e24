#include "game/objects/MyGame_Agent.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Agent, "Agent")
MYGAME_SPRITE_MAKER(Agent)
