#include "game/objects/MyGame_ExitClass.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_MenuClick.h"
#include "game/levels/MyGame_MyGame.h"

CORE_IMPLEMENT_CLONED_OBJECT(ExitClass, "ExitClass")
MYGAME_SPRITE_MAKER(ExitClass)

void ExitClass::Update(float dt) {
    (void)dt;
    if (!MenuClick::Test(*this, MenuClick::Hover::On, MenuClick::WhenHidden::Ignores).clicked) return;
    // The frame in progress completes; the main loop ends at its next pump.
    if (MyGame* game = GetGame()) game->Exit();
}
