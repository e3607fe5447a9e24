#pragma once
// What the play level and the tutorial share: both read the current custom
// level file when they start and fill the map with clones of the prototypes
// of layer 1, place the player on the map's spawn marker (or checkpoint),
// play their music and show the loading picture for 2.5 s, after which they
// place the player once more. Escape opens and closes the pair of menu
// buttons. The two levels are separate registered classes over this one
// implementation; they differ only in the reader kind they name.

#include <array>
#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_StateMachine.h"
#include "game/levels/MyGame_CustomLevelFile.h"

namespace Brimwork {
class Sound;
}

class PlayLevel : public Brimwork::Level {
public:
    using LoadingMachine = Brimwork::StateMachine<PlayLevel>;

    // How long the loading picture stays before the player is placed again.
    static constexpr float LOADING_TIME = 2.5f;
    // The world point of a player whose map has no spawn marker.
    static constexpr float DEFAULT_AGENT_X = 128.0f;
    static constexpr float DEFAULT_AGENT_Y = 128.0f;
    static constexpr const char* MUSIC_FILE = "33 - Keeping Up.ogg";
    // Where an incomplete file leads when the loading picture ends. No level
    // bears the name, so the request changes nothing and the player stays
    // where the loading time left it.
    static constexpr const char* INCOMPLETE_FILE_LEVEL = "Tutorial";

    ~PlayLevel() override;

    // The level's block, the loading machine's, then the music and whether
    // the level file was incomplete.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // The game-wide values the load read go to the game.
    void OnLoaded() override;

    // The tile table, the file, the flag that lets enemies act, the player,
    // the music.
    void OnStart() override;
    // Enemies and traps stop acting.
    void OnEnd() override;
    // Escape's menu buttons, the loading machine, the music's volume.
    void Update(float dt) override;

    // The current level file (MyGame::currentLevelFile) read by the play
    // reader: the cell before "Z" placed at once, the map size noted in
    // MyGame, the background fitted, then every cell from row 0 up.
    void LoadLevelFile();
    // Places a clone of the tile name's prototype on the cell.
    void SpawnTile(int32_t column, int32_t row, const Core::String& name);
    // Stretches "skybg" and its collision box over the grid.
    void FitBackground(int32_t rows, int32_t columns);
    // Moves "agent" to the checkpoint clone (checkpoint mode with a respawn
    // pending), else to the spawn marker's clone, else to (128, 128).
    void PlaceAgent();
    void PlayMusic();
    // Escape shows or hides "restart" and "back" together.
    void ToggleMenuButtons();
    // The loading picture goes; the player is placed once more, unless the
    // file was incomplete.
    void OnLoadFinished();

    // Two states, "LOADING_TIME" (2.5 s) and "LOAD_FINISH", whose enter
    // action is OnLoadFinished; one transition between them that always holds.
    static LoadingMachine* BuildLoadingMachine(PlayLevel* owner);

    bool IsFileIncomplete() const { return fileIncomplete; }
    Brimwork::Sound* GetMusic() const { return music.Get(); }
    LoadingMachine* GetLoadingMachine() const { return loadingSM.Get(); }
    const char* GetTileName(int32_t code) const;

    // Starts a music file of the sounds folder once, at the listener, at the
    // game's master volume, as an object "sound1" of layer 1 of the current
    // level. The file choice plays its own music the same way.
    static Brimwork::Sound* StartMusic(const char* fileName);

protected:
    explicit PlayLevel(CustomLevel::LevelReader reader);

private:
    // The loading machine's actions.
    void EnterLoadFinished(float dt);
    bool Always(float dt);

    // The game-wide values a level plays by, as a saved game holds them.
    struct GameValues {
        bool levelActive = false;
        int32_t mapRows = 0;
        int32_t mapColumns = 0;
        Core::String currentLevelFile;
        bool checkpointMode = false;
        bool respawnAtCheckpoint = false;
        auto Fields();
    };

    CustomLevel::LevelReader m_reader;
    // What the last load read, until the game takes it.
    GameValues m_loadedValues;
    bool m_valuesLoaded = false;
    std::array<const char*, CustomLevel::TILE_CODE_COUNT> tileNames{};
    bool fileIncomplete = false;
    // The object belongs to layer 1; the reference only keeps it readable.
    Core::SmartPointer<Brimwork::Sound> music;
    Core::SmartPointer<LoadingMachine> loadingSM;
};
