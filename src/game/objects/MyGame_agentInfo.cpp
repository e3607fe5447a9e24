#include "game/objects/MyGame_agentInfo.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(agentInfo, "agentInfo")
MYGAME_TEXT_MAKER(agentInfo)
