/*
 * Registers agentInfo0; like agentInfo, it passes itself to Readouts::ShowAgentPosition every
 * frame.
 */
#include "game/objects/MyGame_agentInfo0.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(agentInfo0, "agentInfo0")
MYGAME_TEXT_MAKER(agentInfo0)

void agentInfo0::Update(float) { Readouts::ShowAgentPosition(*this); }
