/*
 * Drives the options entry of the title menu. Each update picks the hover frame from contact with
 * "cursor". A trigger of mouse button 0 while hovered shows or hides "fsoption" and "mute"
 * together.
 */
#include "game/objects/MyGame_OptionClass.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_FullScreenClass.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_muteBtn.h"
#include "input/Input_Mouse.h"

CORE_IMPLEMENT_CLONED_OBJECT(OptionClass, "OptionClass")
MYGAME_SPRITE_MAKER(OptionClass)

void OptionClass::Update(float) {
    if (!GetCollisionQuery().IsCollidedWithSprite("cursor", false)) {
        // Frame 0 is the plain look, and it is restored on every update without the cursor.
        SetCurrentFrameIndex(0, false);
        return;
    }
    // Frame 1 is the highlight, kept for as long as the cursor touches the entry.
    SetCurrentFrameIndex(1, false);
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    // Without a mouse or a trigger this update, the entry only stays highlighted.
    if (!mouse || !mouse->IsTriggered(0)) return;
    FullScreenClass* fullScreen = GetObjectByName<FullScreenClass>("fsoption");
    muteBtn* mute = GetObjectByName<muteBtn>("mute");
    // Both toggles must exist; if either is missing, neither one changes.
    if (!fullScreen || !mute) return;
    // The panel follows "fsoption".
    const bool show = !fullScreen->GetVisible();
    // Both get the same value, so a "mute" whose visibility differed from "fsoption" is brought
    // back in step.
    mute->SetVisible(show);
    fullScreen->SetVisible(show);
}
