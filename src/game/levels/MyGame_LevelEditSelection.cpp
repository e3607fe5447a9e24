/*
 * Runs the editor's slot choice: OnStart resets the current file, lights or dims each user slot's
 * button by the slot probe and chooses the first user slot, and Update keeps the music at the
 * master volume.
 */
#include "game/levels/MyGame_LevelEditSelection.h"

#include "framework/Brimwork_Sound.h"
#include "game/levels/MyGame_CustomLevelFile.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/levels/MyGame_PlayLevel.h"
#include "game/objects/MyGame_Customfile.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_SavedFields.h"

CORE_IMPLEMENT_OBJECT(LevelEditSelection, "LevelEditSelection")

void LevelEditSelection::Save(Core::File& file) {
    Brimwork::Level::Save(file);
    // Load reads these fields in the same order, so the two lists must change together.
    SavedFields::Save(file, std::tie(selectedSlot));
    SavedFields::SaveObject(file, music);
}

void LevelEditSelection::Load(Core::File& file) {
    Brimwork::Level::Load(file);
    SavedFields::Load(file, std::tie(selectedSlot));
    SavedFields::LoadObject(file, music);
}

void LevelEditSelection::OnStart() {
    MyGame* game = GetGame();
    if (game) game->currentLevelFile = CustomLevel::START_LEVEL_FILE;
    for (int32_t slot = CustomLevel::FIRST_USER_SLOT; slot <= CustomLevel::LAST_USER_SLOT; ++slot) {
        Customfile* button = GetObjectByName<Customfile>(CustomLevel::GetSlotName(slot));
        if (!button) continue;
        // Without a game nothing can be probed, so every button that is found is dimmed.
        const bool present = game && CustomLevel::SlotFileExists(game->GetDirectory(), slot);
        button->SetOpacity(present ? PRESENT_OPACITY : ABSENT_OPACITY);
    }
    // The choice always starts at custom5, whatever was chosen before.
    selectedSlot = CustomLevel::GetSlotName(CustomLevel::FIRST_USER_SLOT);
    PlayMusic();
}

void LevelEditSelection::Update(float) {
    if (music)
        if (MyGame* game = GetGame()) music->SetVolume(game->masterVolume);
}

void LevelEditSelection::PlayMusic() { music = PlayLevel::StartMusic(MUSIC_FILE); }
