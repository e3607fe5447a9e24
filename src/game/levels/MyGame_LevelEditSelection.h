#pragma once
// The level editor's file choice: five slot buttons "custom5" to "custom9",
// dimmed where the slot has no file, the frame "btnselect" on the chosen
// one, a delete button and the way into the editor. The chosen slot's file
// becomes the game's current level file.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "framework/Brimwork_Level.h"

namespace Brimwork {
class Sound;
}

class LevelEditSelection : public Brimwork::Level {
    CORE_DECLARE_OBJECT(LevelEditSelection)
public:
    // A slot with a file is shown at full opacity, one without dimmed; only
    // a slot at full opacity has a file to delete.
    static constexpr float PRESENT_OPACITY = 1.0f;
    static constexpr float ABSENT_OPACITY = 0.5f;
    static constexpr const char* MUSIC_FILE = "01_-_Summer_Spice.ogg";

    LevelEditSelection() = default;

    // The level's block, then the chosen slot and the music.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;

    // The current file back to "custom5.txt", each slot button lit or dimmed
    // by the slot probe, "custom5" chosen, the music started.
    void OnStart() override;
    // The music follows the master volume, so muting takes effect at once.
    void Update(float dt) override;
    void PlayMusic();

    // The chosen slot's name ("custom5" to "custom9").
    Core::String selectedSlot;

    Brimwork::Sound* GetMusic() const { return music.Get(); }

private:
    // The object belongs to layer 1; the reference only keeps it readable.
    Core::SmartPointer<Brimwork::Sound> music;
};
