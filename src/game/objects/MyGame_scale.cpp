/*
 * Registers the scale text object, which hands itself to Readouts::ShowGaugeScale each frame.
 */
#include "game/objects/MyGame_scale.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(scale, "scale")
MYGAME_TEXT_MAKER(scale)

void scale::Update(float) { Readouts::ShowGaugeScale(*this); }
