/*
 * Gives a pick-up's effect to the object named "agent" at the first touch, choosing the effect by
 * the pick-up's own name. Names with no branch here, such as "recover", are only removed.
 */
#include "game/objects/MyGame_Objects.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_GetObjectByName.h"

CORE_IMPLEMENT_CLONED_OBJECT(Objects, "Objects")
MYGAME_SPRITE_MAKER(Objects)

void Objects::Update(float) {
    if (!GetCollisionQuery().IsCollidedWithSprite("agent", true)) return;
    // The pick-up is removed before its effect is given, so an "energy" pick-up is used up even
    // when the tank is already at its largest or no agent exists.
    Destroy();
    Agent* agent = GetObjectByName<Agent>("agent");
    if (!agent) return;
    const Core::String& name = GetName();
    if (name == "flamer") {
        agent->hasFlamer = true;
    } else if (name == "energy") {
        if (agent->energyLevel >= Agent::MAX_ENERGY_LEVEL) return;
        agent->energyLevel += 1;
        // The tank grows by energyPerLevel per level above 1. For example, at energyLevel 3
        // maxEnergy is 2 * energyPerLevel + baseMaxEnergy, and level 1 would give baseMaxEnergy
        // alone.
        agent->maxEnergy = (agent->energyLevel - 1) * agent->energyPerLevel + agent->baseMaxEnergy;
    } else if (name == "refill") {
        // The agent's own energy step clamps it to the tank.
        agent->energy += REFILL_AMOUNT;
    }
}
