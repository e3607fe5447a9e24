#include "game/levels/MyGame_PlayLevel.h"

#include <vector>

#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Sound.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/levels/MyGame_TilePlacement.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_Agentspawn.h"
#include "game/objects/MyGame_BackToMenu.h"
#include "game/objects/MyGame_Checkpoint.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_SavedRanges.h"
#include "game/objects/MyGame_SpecialAgent.h"
#include "game/objects/MyGame_Spawn.h"
#include "input/Input_KeyTable.h"
#include "input/Input_Keyboard.h"

namespace {

enum LoadingState : int32_t { LOADING_TIME_STATE = 0, LOAD_FINISH_STATE = 1 };

void MoveTo(Brimwork::GameObject* object, const Math::Vector2D& position) {
    // Old position first: the collision object jumps, it does not sweep.
    object->SetOldPosition(position);
    object->SetPosition(position);
}

}  // namespace

PlayLevel::PlayLevel(CustomLevel::LevelReader reader) : m_reader(reader), loadingSM(BuildLoadingMachine(this)) {}

PlayLevel::~PlayLevel() = default;

namespace {

// The game-wide values a play level plays by, in the order a saved game
// holds them: the game's own fields, or a copy of them.
template <class Game>
auto GameFields(Game& game) {
    return std::tie(game.levelActive, game.mapRows, game.mapColumns, game.currentLevelFile, game.checkpointMode,
                    game.respawnAtCheckpoint);
}

}  // namespace

auto PlayLevel::GameValues::Fields() { return GameFields(*this); }

void PlayLevel::Save(Core::File& file) {
    Brimwork::Level::Save(file);
    loadingSM->Save(file);
    SavedFields::SaveObject(file, music);
    SavedFields::Save(file, std::tie(fileIncomplete));
    // The game-wide values the level plays by: set when it started (or by
    // the selection that led here, or by the agent's death), kept by the
    // game across level changes, and needed again when a saved game of the
    // level is loaded into a game that has moved on.
    GameValues values;
    if (const MyGame* game = GetGame()) values.Fields() = GameFields(*game);
    SavedFields::Save(file, values.Fields());
}

void PlayLevel::Load(Core::File& file) {
    Brimwork::Level::Load(file);
    loadingSM->Load(file);
    SavedFields::LoadObject(file, music);
    SavedFields::Load(file, std::tie(fileIncomplete));
    GameValues values;
    SavedFields::Load(file, values.Fields(), SavedRanges::PLAY_LEVEL);
    // The level file is read again on a restart: only one of the level
    // folder. The map is one a level file can hold.
    if (!file.HasFailed() && (!CustomLevel::IsBareFileName(values.currentLevelFile) ||
                              !CustomLevel::LevelGrid::FitsCaps(values.mapRows, values.mapColumns)))
        file.SetFailed();
    if (file.HasFailed()) return;
    // The game takes them once the whole saved game was read.
    m_loadedValues = values;
    m_valuesLoaded = true;
}

void PlayLevel::OnLoaded() {
    if (!m_valuesLoaded) return;
    m_valuesLoaded = false;
    if (MyGame* game = GetGame()) GameFields(*game) = m_loadedValues.Fields();
}

PlayLevel::LoadingMachine* PlayLevel::BuildLoadingMachine(PlayLevel* owner) {
    auto* loading = CORE_NEW Brimwork::State<PlayLevel>(LOADING_TIME);
    loading->name = "LOADING_TIME";
    loading->transitions.push_back({LOAD_FINISH_STATE, &PlayLevel::Always, 0.0f, 0.0f});
    auto* finish = CORE_NEW Brimwork::State<PlayLevel>(0.0f);
    finish->name = "LOAD_FINISH";
    finish->SetEnterAction(&PlayLevel::EnterLoadFinished);
    LoadingMachine::StateList states;
    states.emplace_back(loading);
    states.emplace_back(finish);
    auto* machine = CORE_NEW LoadingMachine(states, LOADING_TIME_STATE, 0.0f, owner);
    machine->name = "loadingSM";
    return machine;
}

void PlayLevel::EnterLoadFinished(float) { OnLoadFinished(); }

bool PlayLevel::Always(float) { return true; }

const char* PlayLevel::GetTileName(int32_t code) const {
    return code >= 0 && code < CustomLevel::TILE_CODE_COUNT ? tileNames[static_cast<size_t>(code)] : nullptr;
}

void PlayLevel::OnStart() {
    for (int32_t code = 0; code < CustomLevel::TILE_CODE_COUNT; ++code)
        tileNames[static_cast<size_t>(code)] = CustomLevel::GetTileName(m_reader, code);
    fileIncomplete = false;
    LoadLevelFile();
    if (MyGame* game = GetGame()) game->levelActive = true;
    PlaceAgent();
    PlayMusic();
}

void PlayLevel::OnEnd() {
    if (MyGame* game = GetGame()) game->levelActive = false;
}

void PlayLevel::Update(float dt) {
    ToggleMenuButtons();
    loadingSM->Update(dt);
    if (music)
        if (MyGame* game = GetGame()) music->SetVolume(game->masterVolume);
}

void PlayLevel::LoadLevelFile() {
    fileIncomplete = false;
    MyGame* game = GetGame();
    if (!game) return;
    const CustomLevel::LevelReadResult read =
        CustomLevel::ReadLevelFile(CustomLevel::GetLevelFilePath(game->GetDirectory(), game->currentLevelFile), m_reader);
    fileIncomplete = read.incomplete;
    // The cell that "Z" ended is placed before the rest; its grid cell stays 0.
    if (read.hasEndCell) {
        if (const char* name = GetTileName(read.endCode)) SpawnTile(read.endColumn, read.endRow, name);
    }
    const int32_t rows = read.grid.GetRows();
    const int32_t columns = read.grid.GetColumns();
    game->mapRows = rows;
    game->mapColumns = columns;
    FitBackground(rows, columns);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
            if (const char* name = GetTileName(read.grid.Get(column, row))) SpawnTile(column, row, name);
}

void PlayLevel::SpawnTile(int32_t column, int32_t row, const Core::String& name) {
    TilePlacement::SpawnTile(TilePlacement::PlayTable(), column, row, name.ToStd());
}

void PlayLevel::FitBackground(int32_t rows, int32_t columns) { TilePlacement::FitBackground(rows, columns, true); }

void PlayLevel::PlaceAgent() {
    Agent* agent = GetObjectByName<Agent>("agent");
    if (!agent) return;
    const MyGame* game = GetGame();
    if (game && game->checkpointMode && game->respawnAtCheckpoint) {
        // No checkpoint on the map: the player stays where it is.
        if (Checkpoint* checkpoint = GetObjectByName<Checkpoint>("checkpointclone"))
            MoveTo(agent, checkpoint->GetPosition());
        return;
    }
    if (Agentspawn* spawn = GetObjectByName<Agentspawn>("agentspawnclone")) {
        MoveTo(agent, spawn->GetPosition());
    } else {
        MoveTo(agent, Math::Vector2D(DEFAULT_AGENT_X, DEFAULT_AGENT_Y));
    }
}

Brimwork::Sound* PlayLevel::StartMusic(const char* fileName) {
    const MyGame* game = GetGame();
    if (!game) return nullptr;
    // Played once, unlimited in time, at the master volume.
    Core::String path("\\Resources\\Sounds\\");
    path += fileName;
    GameSpawn::PlaySoundEffect(path.c_str(), game->masterVolume, 0.0f);
    // The effect is the last "sound1" to join layer 1.
    Brimwork::Layer* layer = GameSpawn::CurrentLayer(GameSpawn::PLAY_LAYER);
    if (!layer) return nullptr;
    std::vector<Brimwork::GameObject*> sounds;
    layer->GetGameObjectsByName("sound1", sounds);
    return sounds.empty() ? nullptr : dynamic_cast<Brimwork::Sound*>(sounds.back());
}

void PlayLevel::PlayMusic() { music = StartMusic(MUSIC_FILE); }

void PlayLevel::ToggleMenuButtons() {
    MyGame* game = GetGame();
    Input::Keyboard* keyboard = game ? game->GetKeyboard() : nullptr;
    if (!keyboard || !keyboard->IsTriggered(Input::KEY_ESCAPE)) return;
    BackToMenu* restart = GetObjectByName<BackToMenu>("restart");
    BackToMenu* back = GetObjectByName<BackToMenu>("back");
    if (!restart || !back) return;
    // "back" decides for both, so the pair always opens and closes together.
    const bool show = !back->GetVisible();
    restart->SetVisible(show);
    back->SetVisible(show);
}

void PlayLevel::OnLoadFinished() {
    // The loading figure takes its picture, flame and clouds with it.
    if (SpecialAgent* figure = GetObjectByName<SpecialAgent>("agent")) figure->Destroy();
    if (fileIncomplete) {
        if (MyGame* game = GetGame()) game->GoToLevelByName(INCOMPLETE_FILE_LEVEL);
        return;
    }
    PlaceAgent();
}
