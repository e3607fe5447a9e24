/*
 * Registers the jetpackstatus text object; unlike jetpackstatus0, it passes nothing to Readouts in
 * its Update.
 */
#include "game/objects/MyGame_jetpackstatus.h"

#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_GetObjectByName.h"

CORE_IMPLEMENT_CLONED_OBJECT(jetpackstatus, "jetpackstatus")
MYGAME_TEXT_MAKER(jetpackstatus)

void jetpackstatus::Update(float) { (void)GetObjectByName<Agent>("agent"); }
