/*
 * Each update hands this text object to Readouts::ShowMouse; the class keeps no state of its own.
 */
#include "game/objects/MyGame_Mouseinfo.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Readouts.h"

CORE_IMPLEMENT_CLONED_OBJECT(Mouseinfo, "Mouseinfo")
MYGAME_TEXT_MAKER(Mouseinfo)

void Mouseinfo::Update(float) { Readouts::ShowMouse(*this); }
