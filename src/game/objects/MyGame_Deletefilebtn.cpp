#include "game/objects/MyGame_Deletefilebtn.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/levels/MyGame_CustomLevelFile.h"
#include "game/levels/MyGame_LevelEditSelection.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Customfile.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_MenuClick.h"
#include "pal/PAL_FileSystem.h"

CORE_IMPLEMENT_CLONED_OBJECT(Deletefilebtn, "Deletefilebtn")
MYGAME_SPRITE_MAKER(Deletefilebtn)

void Deletefilebtn::Update(float) {
    if (!MenuClick::Test(*this, MenuClick::Hover::On, MenuClick::WhenHidden::Reacts).clicked) return;
    MyGame* game = GetGame();
    auto* choice = game ? dynamic_cast<LevelEditSelection*>(game->GetCurrentLevel()) : nullptr;
    if (!choice) return;
    Customfile* slot = GetObjectByName<Customfile>(choice->selectedSlot);
    // A dimmed slot has no file to delete.
    if (!slot || slot->GetOpacity() != LevelEditSelection::PRESENT_OPACITY) return;
    // The name only ever comes from a slot button; a name that could reach
    // outside the level folder deletes nothing.
    if (!PAL::IsBareFileName(game->currentLevelFile.ToStd())) return;
    if (PAL::DeleteFile(CustomLevel::GetLevelFilePath(game->GetDirectory(), game->currentLevelFile).ToStd()))
        slot->SetOpacity(LevelEditSelection::ABSENT_OPACITY);
}
