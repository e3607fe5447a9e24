/*
 * Registers the getenergy text object, which hands itself to Readouts::ShowEnergy each frame.
 */
#include "game/objects/MyGame_getenergy.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(getenergy, "getenergy")
MYGAME_TEXT_MAKER(getenergy)

void getenergy::Update(float) { Readouts::ShowEnergy(*this); }
