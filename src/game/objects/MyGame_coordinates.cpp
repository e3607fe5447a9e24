/*
 * Registers the coordinates text object, which hands itself to Readouts::ShowCoordinates each
 * frame.
 */
#include "game/objects/MyGame_coordinates.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(coordinates, "coordinates")
MYGAME_TEXT_MAKER(coordinates)

void coordinates::Update(float) { Readouts::ShowCoordinates(*this); }
