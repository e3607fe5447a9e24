/*
 * Spikes' object implementation and sprite maker, both from the shared macros.
 */
#include "game/objects/MyGame_Spikes.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Spikes, "Spikes")
MYGAME_SPRITE_MAKER(Spikes)
