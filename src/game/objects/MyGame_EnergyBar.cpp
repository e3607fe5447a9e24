/*
 * Sets the gauge frame's horizontal scale to the agent's energyLevel on each update.
 */
#include "game/objects/MyGame_EnergyBar.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_GetObjectByName.h"

CORE_IMPLEMENT_CLONED_OBJECT(EnergyBar, "EnergyBar")
MYGAME_SPRITE_MAKER(EnergyBar)

void EnergyBar::Update(float) {
    // Example: energyLevel 3 gives scale 3; without an agent the frame keeps its last scale.
    if (const Agent* agent = GetObjectByName<Agent>("agent")) SetScaleX(static_cast<float>(agent->energyLevel));
}
