/*
 * Registers viewport0; like viewport, it passes itself to Readouts::ShowViewport on every frame.
 */
#include "game/objects/MyGame_viewport0.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(viewport0, "viewport0")
MYGAME_TEXT_MAKER(viewport0)

void viewport0::Update(float) { Readouts::ShowViewport(*this); }
