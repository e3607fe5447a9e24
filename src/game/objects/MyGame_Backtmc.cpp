/*
 * Level-editor button: each update runs the shared menu click test, and on a click it hands
 * "leveleditselection" to MenuClick::GoTo.
 */
#include "game/objects/MyGame_Backtmc.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_MenuClick.h"

CORE_IMPLEMENT_CLONED_OBJECT(Backtmc, "Backtmc")
MYGAME_SPRITE_MAKER(Backtmc)

void Backtmc::Update(float dt) {
    (void)dt;
    const bool clicked = MenuClick::Test(*this, MenuClick::Hover::On, MenuClick::WhenHidden::Ignores).clicked;
    if (clicked) MenuClick::GoTo("leveleditselection");
}
