/*
 * Slot button of the editor's file choice. On a click it moves "btnselect" onto itself and sets
 * the game's current level file to its own name plus ".txt". When the current level is a
 * LevelEditSelection, it also records its name as the selected slot.
 */
#include "game/objects/MyGame_Customfile.h"

#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "game/levels/MyGame_LevelEditSelection.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/objects/MyGame_Btnselect.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_MenuClick.h"

CORE_IMPLEMENT_CLONED_OBJECT(Customfile, "Customfile")
MYGAME_SPRITE_MAKER(Customfile)

void Customfile::Update(float) {
    if (!MenuClick::Test(*this, MenuClick::Hover::On, MenuClick::WhenHidden::Ignores).clicked) return;
    if (Btnselect* frame = GetObjectByName<Btnselect>("btnselect")) frame->SetPosition(GetPosition());
    MyGame* game = GetGame();
    if (!game) return;
    Core::String file = GetName();
    // Example: a slot named custom5 sets "custom5.txt".
    file += ".txt";
    game->currentLevelFile = file;
    if (auto* choice = dynamic_cast<LevelEditSelection*>(game->GetCurrentLevel())) choice->selectedSlot = GetName();
}
