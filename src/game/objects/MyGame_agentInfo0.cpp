#include "game/objects/MyGame_agentInfo0.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(agentInfo0, "agentInfo0")
MYGAME_TEXT_MAKER(agentInfo0)
