/*
 * Registers the viewport text object, which hands itself to Readouts::ShowViewport each frame.
 */
#include "game/objects/MyGame_viewport.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(viewport, "viewport")
MYGAME_TEXT_MAKER(viewport)

void viewport::Update(float) { Readouts::ShowViewport(*this); }
