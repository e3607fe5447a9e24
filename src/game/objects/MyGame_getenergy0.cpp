/*
 * Registers getenergy0; like getenergy, it passes itself to Readouts::ShowEnergy every frame.
 */
#include "game/objects/MyGame_getenergy0.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(getenergy0, "getenergy0")
MYGAME_TEXT_MAKER(getenergy0)

void getenergy0::Update(float) { Readouts::ShowEnergy(*this); }
