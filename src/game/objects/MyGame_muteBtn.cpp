#include "game/objects/MyGame_muteBtn.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_MenuClick.h"
#include "game/levels/MyGame_MyGame.h"

CORE_IMPLEMENT_CLONED_OBJECT(muteBtn, "muteBtn")
MYGAME_SPRITE_MAKER(muteBtn)

// A volume below MUTED counts as muted. The frame changes only by a click,
// so after a level change the button shows frame 0 whatever the volume.
void muteBtn::Update(float dt) {
    (void)dt;
    if (!MenuClick::Test(*this, MenuClick::Hover::Off, MenuClick::WhenHidden::Ignores).clicked) return;
    MyGame* game = GetGame();
    if (!game) return;
    if (game->masterVolume < MUTED) {
        SetCurrentFrameIndex(0, false);
        game->masterVolume = 1.0f;
    } else {
        SetCurrentFrameIndex(1, false);
        game->masterVolume = 0.0f;
    }
}
