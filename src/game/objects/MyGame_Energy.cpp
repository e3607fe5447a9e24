/*
 * Sets the width of the energy gauge's fill from the "agent" on each update.
 */
#include "game/objects/MyGame_Energy.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_GetObjectByName.h"

CORE_IMPLEMENT_CLONED_OBJECT(Energy, "Energy")
MYGAME_SPRITE_MAKER(Energy)

void Energy::Update(float) {
    // Example: energy 30 of a maxEnergy of 60 with energyLevel 2 gives scale 1. The cast stops the
    // ratio from being truncated, and without an agent the scale is left as it was.
    if (const Agent* agent = GetObjectByName<Agent>("agent"))
        SetScaleX(agent->energy / static_cast<float>(agent->maxEnergy) * static_cast<float>(agent->energyLevel));
}
