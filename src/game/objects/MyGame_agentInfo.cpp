/*
 * Registers the agentInfo text object, which hands itself to Readouts::ShowAgentPosition each
 * frame.
 */
#include "game/objects/MyGame_agentInfo.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(agentInfo, "agentInfo")
MYGAME_TEXT_MAKER(agentInfo)

void agentInfo::Update(float) { Readouts::ShowAgentPosition(*this); }
