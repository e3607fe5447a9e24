/*
 * Runs the level selection: OnStart makes custom1.txt the current file, probes all ten slots, dims
 * each button found whose file is missing, then starts the music; Update keeps it at the master
 * volume.
 */
#include "game/levels/MyGame_LevelSelection.h"

#include "framework/Brimwork_Sound.h"
#include "game/levels/MyGame_CustomLevelFile.h"
#include "game/levels/MyGame_MenuMusic.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Levelselector.h"
#include "game/objects/MyGame_SavedFields.h"

CORE_IMPLEMENT_OBJECT(LevelSelection, "LevelSelection")

void LevelSelection::Save(Core::File& file) {
    Brimwork::Level::Save(file);
    SavedFields::SaveObject(file, music);
}

void LevelSelection::Load(Core::File& file) {
    // Mirrors the order of Save.
    Brimwork::Level::Load(file);
    SavedFields::LoadObject(file, music);
}

void LevelSelection::OnStart() {
    MyGame* game = GetGame();
    if (game) {
        game->currentLevelFile = "custom1.txt";
        // Slots 0 to 9 here, not only the user's slots; with no game no button is touched and each
        // keeps the opacity it had.
        for (int32_t slot = 0; slot < SLOT_COUNT; ++slot) {
            Levelselector* button = GetObjectByName<Levelselector>(CustomLevel::GetSlotName(slot));
            if (button) button->SetOpacity(CustomLevel::SlotFileExists(game->GetDirectory(), slot) ? AVAILABLE : DIMMED);
        }
    }
    music = MenuMusic::Start(*this, "01_-_Summer_Spice.ogg");
}

void LevelSelection::Update(float dt) {
    (void)dt;
    MenuMusic::FollowVolume(music.Get());
}
