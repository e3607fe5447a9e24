/*
 * Title-menu button: on a click from the menu test it hands "Credit" to MenuClick::GoTo.
 */
#include "game/objects/MyGame_CreditBTN.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_MenuClick.h"

CORE_IMPLEMENT_CLONED_OBJECT(CreditBTN, "CreditBTN")
MYGAME_SPRITE_MAKER(CreditBTN)

void CreditBTN::Update(float dt) {
    (void)dt;
    // Passes WhenHidden::Reacts, unlike Backtmc, which passes Ignores.
    const bool clicked = MenuClick::Test(*this, MenuClick::Hover::On, MenuClick::WhenHidden::Reacts).clicked;
    if (clicked) MenuClick::GoTo("Credit");
}
