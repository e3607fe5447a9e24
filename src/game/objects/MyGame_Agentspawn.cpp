/*
 * Registers Agentspawn as a cloned object and defines its maker through MYGAME_SPRITE_MAKER.
 */
#include "game/objects/MyGame_Agentspawn.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Agentspawn, "Agentspawn")
MYGAME_SPRITE_MAKER(Agentspawn)
