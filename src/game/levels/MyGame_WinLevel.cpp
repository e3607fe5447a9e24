/*
 * Each update sets the "agent" figure's holdPosition to 1 if the level holds such a figure; dt is
 * unused.
 */
#include "game/levels/MyGame_WinLevel.h"

#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_SpecialAgent.h"

CORE_IMPLEMENT_OBJECT(WinLevel, "WinLevel")

void WinLevel::Update(float dt) {
    (void)dt;
    if (SpecialAgent* agent = GetObjectByName<SpecialAgent>("agent")) agent->holdPosition = 1;
}
