/*
 * Registers scale0; like scale, it passes itself to Readouts::ShowGaugeScale every frame.
 */
#include "game/objects/MyGame_scale0.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(scale0, "scale0")
MYGAME_TEXT_MAKER(scale0)

void scale0::Update(float) { Readouts::ShowGaugeScale(*this); }
