#include "game/objects/MyGame_UIParticle.h"

#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(UIParticle, "UIParticle")
MYGAME_PARTICLE_MAKER(UIParticle)
