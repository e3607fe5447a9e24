/*
 * Registers Mouseinfo0 as a cloneable text object and rewrites it each update with the mouse
 * position.
 */
#include "game/objects/MyGame_Mouseinfo0.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(Mouseinfo0, "Mouseinfo0")
MYGAME_TEXT_MAKER(Mouseinfo0)

void Mouseinfo0::Update(float) { Readouts::ShowMouse(*this); }
