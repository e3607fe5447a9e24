/*
 * Shows or hides the first "instructions" panel each time this button is clicked, with hover
 * feedback on.
 */
#include "game/objects/MyGame_Info.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_MenuClick.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Instructions.h"

CORE_IMPLEMENT_CLONED_OBJECT(Info, "Info")
MYGAME_SPRITE_MAKER(Info)

void Info::Update(float dt) {
    (void)dt;
    if (!MenuClick::Test(*this, MenuClick::Hover::On, MenuClick::WhenHidden::Ignores).clicked) return;
    // Without such a panel, the click does nothing.
    if (Instructions* panel = GetObjectByName<Instructions>("instructions")) panel->SetVisible(!panel->GetVisible());
}
