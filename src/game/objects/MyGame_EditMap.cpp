/*
 * File-choice button: on a click from the menu test it hands "tilemapcreator" to MenuClick::GoTo.
 */
#include "game/objects/MyGame_EditMap.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_MenuClick.h"

CORE_IMPLEMENT_CLONED_OBJECT(EditMap, "EditMap")
MYGAME_SPRITE_MAKER(EditMap)

void EditMap::Update(float dt) {
    (void)dt;
    const bool clicked = MenuClick::Test(*this, MenuClick::Hover::On, MenuClick::WhenHidden::Reacts).clicked;
    if (clicked) MenuClick::GoTo("tilemapcreator");
}
