/*
 * Registers coordinates0; like coordinates, it passes itself to Readouts::ShowCoordinates every
 * frame.
 */
#include "game/objects/MyGame_coordinates0.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(coordinates0, "coordinates0")
MYGAME_TEXT_MAKER(coordinates0)

void coordinates0::Update(float) { Readouts::ShowCoordinates(*this); }
