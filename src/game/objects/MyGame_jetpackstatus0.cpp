/*
 * Registers jetpackstatus0, which each frame hands itself to Readouts::ShowJetThrust to fill the
 * jet-pack readout.
 */
#include "game/objects/MyGame_jetpackstatus0.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(jetpackstatus0, "jetpackstatus0")
MYGAME_TEXT_MAKER(jetpackstatus0)

void jetpackstatus0::Update(float) { Readouts::ShowJetThrust(*this); }
