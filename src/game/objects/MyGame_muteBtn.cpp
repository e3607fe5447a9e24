#include "game/objects/MyGame_muteBtn.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(muteBtn, "muteBtn")
MYGAME_SPRITE_MAKER(muteBtn)
