/*
 * Each update runs the click test with hover frames, reacting even while hidden, and a click asks
 * for the level "levelSelection".
 */
#include "game/objects/MyGame_MenuStart.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_MenuClick.h"

CORE_IMPLEMENT_CLONED_OBJECT(MenuStart, "MenuStart")
MYGAME_SPRITE_MAKER(MenuStart)

void MenuStart::Update(float dt) {
    (void)dt;
    const bool clicked = MenuClick::Test(*this, MenuClick::Hover::On, MenuClick::WhenHidden::Reacts).clicked;
    if (clicked) MenuClick::GoTo("levelSelection");
}
