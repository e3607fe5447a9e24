#pragma once
// The level selection: the ten custom level slots, each dimmed when its file
// is missing, and the selection music, which follows the game's volume.
// Entering it makes custom1.txt the current level file.

#include "framework/Brimwork_Level.h"

namespace Brimwork {
class Sound;
}

class LevelSelection : public Brimwork::Level {
    CORE_DECLARE_OBJECT(LevelSelection)
public:
    static constexpr int32_t SLOT_COUNT = 10;
    // The opacity of a slot with and without a file; only a slot at
    // exactly AVAILABLE reacts to clicks.
    static constexpr float AVAILABLE = 1.0f;
    static constexpr float DIMMED = 0.5f;

    LevelSelection() = default;

    // The level's block, then the music.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void OnStart() override;
    void Update(float dt) override;
    void OnEnd() override {}

    // Held so that the level never looks at a freed object.
    Core::SmartPointer<Brimwork::Sound> music;
};
