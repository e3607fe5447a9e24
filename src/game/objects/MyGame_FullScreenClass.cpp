#include "game/objects/MyGame_FullScreenClass.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_MenuClick.h"
#include "game/levels/MyGame_MyGame.h"

CORE_IMPLEMENT_CLONED_OBJECT(FullScreenClass, "FullScreenClass")
MYGAME_SPRITE_MAKER(FullScreenClass)

// The frame tells what a click will do: frame 1 while in full screen (the
// click goes windowed), frame 0 otherwise. Only a click changes it.
void FullScreenClass::Update(float dt) {
    (void)dt;
    if (!MenuClick::Test(*this, MenuClick::Hover::Off, MenuClick::WhenHidden::Ignores).clicked) return;
    MyGame* game = GetGame();
    if (!game) return;
    const bool fullScreen = game->IsFullScreen();
    SetCurrentFrameIndex(fullScreen ? 1 : 0, false);
    game->ToggleFullScreen(!fullScreen);
}
