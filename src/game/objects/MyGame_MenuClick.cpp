/*
 * The menu click test is built from three pieces: the object's collision query against "cursor",
 * the trigger of mouse button 0, and the hover frame. Test sets the hover frame before it decides
 * the click.
 */
#include "game/objects/MyGame_MenuClick.h"

#include "framework/Brimwork_CollisionQuery.h"
#include "framework/Brimwork_Sprite.h"
#include "game/levels/MyGame_MyGame.h"
#include "input/Input_Mouse.h"

namespace MenuClick {

bool IsTouchingCursor(const Brimwork::GameObject& object) {
    return object.GetCollisionQuery().IsCollidedWithSprite("cursor", false);
}

bool IsButtonTriggered() {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    return mouse && mouse->IsTriggered(0);
}

void ShowHover(Brimwork::Sprite& sprite, bool touching) { sprite.SetCurrentFrameIndex(touching ? 1 : 0, false); }

Result Test(Brimwork::Sprite& widget, Hover hover, WhenHidden whenHidden) {
    Result result;
    result.touching = IsTouchingCursor(widget);
    if (hover == Hover::On) ShowHover(widget, result.touching);
    // With Ignores, a hidden widget still updates its hover frame but never reports a click.
    result.clicked = result.touching && IsButtonTriggered() &&
                     (whenHidden == WhenHidden::Reacts || widget.GetVisible());
    return result;
}

void GoTo(const char* levelName) {
    if (MyGame* game = GetGame()) game->GoToLevelByName(levelName);
}

}  // namespace MenuClick
