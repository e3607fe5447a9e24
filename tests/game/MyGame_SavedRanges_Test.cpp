// A saved game holds only values the game can hold: one field of a live
// object set, the game saved and loaded, then the frames played that reach
// the field's arithmetic with the keys that use it. A value the game can
// give loads and plays; any other fails the load as every damaged saved
// game does (a line on standard error, the level built again) and the
// rebuilt level plays. In the sanitizer tree any overflow on the way stops
// the program.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Camera.h"
#include "game/levels/MyGame_CustomLevelFile.h"
#include "game/levels/MyGame_Tilemapcreator.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_MouseCam.h"
#include "game/objects/MyGame_RobotAI.h"
#include "game/objects/MyGame_RobotBirdAI.h"
#include "support/TestSupport_InputSource.h"

namespace {

constexpr float DT = 1.0f / 60.0f;
constexpr uint32_t PLAY = MyGame::PLAY_LEVEL_INDEX;
constexpr uint32_t EDITOR = 0;  // "tilemapcreator"
constexpr int KEY_A = 'A', KEY_W = 'W', KEY_SPACE = 0x20;
constexpr int32_t INT_MAX_ = std::numeric_limits<int32_t>::max();
constexpr int32_t INT_MIN_ = std::numeric_limits<int32_t>::min();
// What the game gives these fields, as it plays: the agent's walking force,
// jet gain, lives at most (far more than a level hands out), its energy
// levels (one per pick-up, one pick-up per cell at most) and the tank they
// make; a robot's rings of shots in a frenzy and its hit points.
constexpr int32_t MOVE_FORCE = 300;
constexpr int32_t JET_GAIN = 100;
constexpr int32_t MOST_LIVES = 1000;
constexpr int32_t MOST_ENERGY_LEVELS = 1 + 4'000'000;
constexpr int32_t LARGEST_TANK = 800 + (MOST_ENERGY_LEVELS - 1) * 200;
constexpr int32_t FRENZY_RINGS = 10;
constexpr int32_t ROBOT_HIT_POINTS = 3;
// The frames played after the load: a second of play.
constexpr int FRAMES = 60;
// Far beyond any map: 64 x the cell index no longer fits 32 bits.
constexpr float FAR_AWAY = 3.0e9f;

Agent* TheAgent() { return GetObjectByName<Agent>("agent"); }
MouseCam* TheCamera() { return GetObjectByName<MouseCam>("mousecam"); }
Tilemapcreator* TheEditor(MyGame& game) { return dynamic_cast<Tilemapcreator*>(game.GetCurrentLevel()); }

// Every object of that class on the level, prototypes and clones.
template <class T>
std::vector<T*> All(MyGame& game) {
    std::vector<T*> found;
    std::vector<Brimwork::GameObject*> objects;
    if (game.GetCurrentLevel()) game.GetCurrentLevel()->GetGameObjects(objects);
    for (Brimwork::GameObject* object : objects)
        if (T* typed = dynamic_cast<T*>(object)) found.push_back(typed);
    return found;
}

// The editor's camera far up and to the right, the button held.
void FarAwayWith(MyGame& game, bool placing) {
    Tilemapcreator* editor = TheEditor(game);
    MouseCam* camera = TheCamera();
    if (!editor || !camera) return;
    camera->SetPosition(Math::Vector2D(FAR_AWAY, FAR_AWAY));
    editor->placing = placing;
    editor->erasing = !placing;
}

struct Row {
    const char* name;
    uint32_t level;
    // Sets the field on the live object; false when the object is missing.
    bool (*set)(MyGame& game);
    std::vector<int> keys;
    bool loads;
};

std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name; }

// The field set on the agent.
#define AGENT(statement)                    \
    [](MyGame&) {                           \
        Agent* a = TheAgent();              \
        if (!a) return false;               \
        statement;                          \
        return true;                        \
    }
// The field set on every robot.
#define ROBOTS(statement)                         \
    [](MyGame& game) {                            \
        const auto robots = All<RobotAI>(game);   \
        for (RobotAI* r : robots) {               \
            statement;                            \
        }                                         \
        return !robots.empty();                   \
    }
#define BIRDS(statement)                              \
    [](MyGame& game) {                                \
        const auto birds = All<RobotBirdAI>(game);    \
        for (RobotBirdAI* b : birds) {                \
            statement;                                \
        }                                             \
        return !birds.empty();                        \
    }
#define CAMERA(statement)          \
    [](MyGame&) {                  \
        MouseCam* c = TheCamera(); \
        if (!c) return false;      \
        statement;                 \
        return true;               \
    }
#define EDITOR_FIELD(statement)                  \
    [](MyGame& game) {                           \
        Tilemapcreator* e = TheEditor(game);     \
        if (!e || !TheCamera()) return false;    \
        statement;                               \
        return true;                             \
    }
#define GAME(statement)    \
    [](MyGame& g) {        \
        statement;         \
        return true;       \
    }

const Row ROWS[] = {
    // The agent: the jet's push with W held, the walk with A, the thrust
    // facing left; then the ends of each range.
    {"agent_jet_push_largest", PLAY, AGENT(a->jetBase = a->jetGain = INT_MAX_), {KEY_W}, false},
    {"agent_move_force_smallest", PLAY, AGENT(a->moveForce = INT_MIN_), {KEY_A}, false},
    {"agent_thrust_smallest_facing_left", PLAY,
     AGENT(a->thrustForce = a->thrustCost = INT_MIN_; a->facingLeft = true;
           a->GetMovementSM()->RequestState(Agent::kThrusting)),
     {KEY_A, KEY_SPACE, KEY_W}, false},
    {"agent_thrust_as_started_facing_left", PLAY,
     AGENT(a->facingLeft = true; a->GetMovementSM()->RequestState(Agent::kThrusting)), {KEY_A, KEY_SPACE, KEY_W},
     true},
    {"agent_move_force_as_started", PLAY, AGENT(a->moveForce = MOVE_FORCE), {KEY_A}, true},
    {"agent_move_force_above", PLAY, AGENT(a->moveForce = MOVE_FORCE + 1), {KEY_A}, false},
    {"agent_jet_gain_below", PLAY, AGENT(a->jetGain = JET_GAIN - 1), {KEY_W}, false},
    {"agent_lives_most", PLAY, AGENT(a->lives = MOST_LIVES), {KEY_A}, true},
    {"agent_lives_above", PLAY, AGENT(a->lives = MOST_LIVES + 1), {KEY_A}, false},
    {"agent_lives_below", PLAY, AGENT(a->lives = -1), {KEY_A}, false},
    {"agent_start_lives_other", PLAY, AGENT(a->startLives = 0), {}, false},
    {"agent_energy_level_most", PLAY,
     AGENT(a->energyLevel = MOST_ENERGY_LEVELS; a->maxEnergy = LARGEST_TANK), {KEY_W}, true},
    {"agent_energy_level_above", PLAY, AGENT(a->energyLevel = MOST_ENERGY_LEVELS + 1), {KEY_W}, false},
    {"agent_energy_level_below", PLAY, AGENT(a->energyLevel = 0), {KEY_W}, false},
    {"agent_max_energy_above", PLAY, AGENT(a->maxEnergy = LARGEST_TANK + 1), {KEY_W}, false},
    {"agent_energy_lowest_finite", PLAY, AGENT(a->energy = std::numeric_limits<float>::lowest()), {KEY_W}, true},
    {"agent_energy_not_a_number", PLAY, AGENT(a->energy = std::nanf("")), {KEY_W}, false},
    {"agent_energy_infinite", PLAY, AGENT(a->energy = std::numeric_limits<float>::infinity()), {KEY_W}, false},
    {"agent_drain_rate_most", PLAY, AGENT(a->drainRate = 20.0f), {KEY_W}, true},
    {"agent_drain_rate_above", PLAY, AGENT(a->drainRate = 20.5f), {KEY_W}, false},
    {"agent_drain_rate_below", PLAY, AGENT(a->drainRate = -1.0f), {KEY_W}, false},
    {"agent_vertical_move_smallest", PLAY, AGENT(a->yMove = INT_MIN_), {KEY_W}, true},
    {"agent_side_move_beyond", PLAY, AGENT(a->xMove = MOVE_FORCE + 1), {KEY_A}, false},
    {"agent_view_below", PLAY, AGENT(a->viewportWidth = -1), {}, false},

    // The robots: a frenzy pending, its count and their hit points.
    {"robot_frenzy_smallest_pending", PLAY,
     ROBOTS(r->frenzyShots = r->hitPoints = INT_MIN_; r->shootingSM->RequestState(RobotAI::FRENZY_MODE)), {}, false},
    {"robot_frenzy_odd_pending", PLAY,
     ROBOTS(r->frenzyShots = 1; r->hitByBlast = true; r->shootingSM->RequestState(RobotAI::FRENZY_MODE)), {}, true},
    {"robot_frenzy_most", PLAY, ROBOTS(r->frenzyShots = FRENZY_RINGS), {}, true},
    {"robot_frenzy_above", PLAY, ROBOTS(r->frenzyShots = FRENZY_RINGS + 1), {}, false},
    {"robot_frenzy_below", PLAY, ROBOTS(r->frenzyShots = -1), {}, false},
    {"robot_hit_points_none_burning", PLAY, ROBOTS(r->hitPoints = 0; r->burning = true), {}, true},
    {"robot_hit_points_below", PLAY, ROBOTS(r->hitPoints = -1), {}, false},
    {"robot_hit_points_above", PLAY, ROBOTS(r->hitPoints = ROBOT_HIT_POINTS + 1), {}, false},
    {"robot_sight_other", PLAY, ROBOTS(r->sightRange = INT_MAX_), {}, false},
    {"bird_hit_points_smallest", PLAY, BIRDS(b->hitPoints = INT_MIN_), {}, false},
    {"bird_hit_points_none_damaged", PLAY, BIRDS(b->hitPoints = 0; b->damaged = true), {}, true},

    // The play level's game-wide values.
    {"play_map_largest_side", PLAY, GAME(g.mapRows = CustomLevel::MAX_GRID_SIDE; g.mapColumns = 400), {}, true},
    {"play_map_side_above", PLAY, GAME(g.mapRows = CustomLevel::MAX_GRID_SIDE + 1), {}, false},
    {"play_map_side_below", PLAY, GAME(g.mapColumns = -1), {}, false},
    {"play_map_cells_above", PLAY,
     GAME(g.mapRows = CustomLevel::MAX_GRID_SIDE; g.mapColumns = CustomLevel::MAX_GRID_SIDE), {}, false},

    // The editor's camera zooms in and out from its saved step.
    {"camera_zoom_largest", EDITOR, CAMERA(c->zoomLevel = INT_MAX_), {}, false},
    {"camera_zoom_most", EDITOR, CAMERA(c->zoomLevel = MouseCam::MAX_ZOOM_LEVEL), {}, true},
    {"camera_zoom_above", EDITOR, CAMERA(c->zoomLevel = MouseCam::MAX_ZOOM_LEVEL + 1), {}, false},
    {"camera_zoom_below", EDITOR, CAMERA(c->zoomLevel = -1), {}, false},
    {"camera_view_not_a_number", EDITOR, CAMERA(c->viewportWidth = std::nanf("")), {}, false},

    // The editor paints or erases with its camera far away.
    {"editor_grid_fields_largest_erasing", EDITOR,
     EDITOR_FIELD(e->gridRows = e->gridColumns = INT_MAX_; FarAwayWith(game, false)), {}, false},
    {"editor_grid_fields_largest_placing", EDITOR,
     EDITOR_FIELD(e->gridRows = e->gridColumns = INT_MAX_; FarAwayWith(game, true)), {}, false},
    {"editor_grid_fields_other_than_grid", EDITOR, EDITOR_FIELD(e->gridRows = e->GetGrid().GetRows() + 1), {},
     false},
    {"editor_far_away_erasing", EDITOR, EDITOR_FIELD(FarAwayWith(game, false)), {}, true},
    {"editor_far_away_placing", EDITOR, EDITOR_FIELD(FarAwayWith(game, true)), {}, true},
    {"editor_markers_last_cell_placing", EDITOR,
     EDITOR_FIELD(e->spawnCell[0] = e->spawnCell[1] = e->checkpointCell[0] = e->checkpointCell[1] =
                      CustomLevel::MAX_GRID_SIDE - 1;
                  e->selectedTile = "agentspawn"; e->placing = true),
     {}, true},
    {"editor_marker_beyond", EDITOR, EDITOR_FIELD(e->spawnCell[0] = CustomLevel::MAX_GRID_SIDE), {}, false},
    {"editor_marker_below", EDITOR, EDITOR_FIELD(e->checkpointCell[1] = -1), {}, false},
    {"editor_palette_last", EDITOR, EDITOR_FIELD(e->palettePage = 3), {}, true},
    {"editor_palette_beyond", EDITOR, EDITOR_FIELD(e->palettePage = 4), {}, false},
    {"editor_cell_code_beyond", EDITOR,
     EDITOR_FIELD(e->grid.Set(0, 0, CustomLevel::TILE_CODE_COUNT); e->erasing = true), {}, false},
};

class SavedRangesInGame : public GameTest::RunningGameInOwnFolder, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override {
        GameTest::RunningGameInOwnFolder::SetUp();
        if (IsSkipped()) return;
        std::filesystem::create_directories(SavesFolder());
        // Inside the view, away from its edges and the editor's panel.
        input.SetCursorPosition(100, 120);
    }
    std::filesystem::path SavesFolder() const { return folder->LevelFolder().parent_path().parent_path() / "Saves"; }
    void Enter(uint32_t level, const char* levelFile) {
        Start(MyGame::START_LEVEL_INDEX);
        game->currentLevelFile = levelFile;
        ChangeTo(level);
        ASSERT_EQ(game->GetCurrentLevelIndex(), level);
        Step(10);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) game->UpdateWorld(DT);
    }

    TestSupport::FakeInputSource input;
};

TEST_P(SavedRangesInGame, AFieldOutsideItsRangeFailsTheLoadAndTheFramesRun) {
    const Row& row = GetParam();
    Enter(row.level, "custom1.txt");
    ASSERT_TRUE(row.set(*game)) << "the level has no object of the row";
    // Saved at once: no frame plays the value before the load.
    game->RequestSave("field");
    game->ProcessFileRequests();

    // The load alone, then the frames: what the sanitizer says of them is
    // not swallowed with the load's line.
    game->RequestLoad("field");
    testing::internal::CaptureStderr();
    game->ProcessFileRequests();
    const std::string said = testing::internal::GetCapturedStderr();
    const bool failed = said.find("could not be read") != std::string::npos;
    EXPECT_EQ(!failed, row.loads) << said;
    ASSERT_NE(game->GetCurrentLevel(), nullptr);
    EXPECT_EQ(game->GetCurrentLevelIndex(), row.level);

    // After a load the keyboard reads nothing until it has seen every key
    // up: one frame without keys, then the keys held.
    Step(1);
    for (int key : row.keys) input.SetKey(key, true);
    Step(FRAMES);
    input.ReleaseAll();
    EXPECT_NE(game->GetCurrentLevel(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rows, SavedRangesInGame, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A saved game that fails after the play level's record gives the game none
// of the level's values: the level file, the map size and the checkpoint
// mode stay as the game had them, and the level built again is the one of
// the game's own level file.
TEST_F(SavedRangesInGame, ALoadFailingAfterThePlayLevelLeavesTheGameWideValues) {
    Enter(PLAY, "custom1.txt");
    Core::MemoryFile file;
    game->Save(file);
    ASSERT_FALSE(file.HasFailed());
    // Cut short in the last item, the physics engine, after the level.
    const uint8_t* data = file.GetBuffer().GetData();
    const int32_t cut = static_cast<int32_t>(file.GetBuffer().GetSize()) - 1;

    game->currentLevelFile = "custom4.txt";
    game->mapRows = 7;
    game->mapColumns = 9;
    game->checkpointMode = true;
    game->ClearWorld();
    Core::MemoryFile in(data, cut);
    EXPECT_FALSE(game->LoadSavedGame(in));
    EXPECT_EQ(game->currentLevelFile.ToStd(), "custom4.txt");
    EXPECT_EQ(game->mapRows, 7);
    EXPECT_EQ(game->mapColumns, 9);
    EXPECT_TRUE(game->checkpointMode);

    // The same through a request: the level starts again from custom4.
    game->checkpointMode = false;
    ChangeTo(PLAY);
    {
        std::ofstream out(SavesFolder() / "cut", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), cut);
    }
    game->RequestLoad("cut");
    testing::internal::CaptureStderr();
    game->ProcessFileRequests();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be read"), std::string::npos);
    const CustomLevel::LevelReadResult custom4 = CustomLevel::ReadLevelFile(
        CustomLevel::GetLevelFilePath(game->GetDirectory(), "custom4.txt"), CustomLevel::LevelReader::Play);
    EXPECT_EQ(game->currentLevelFile.ToStd(), "custom4.txt");
    EXPECT_EQ(game->GetCurrentLevelIndex(), PLAY);
    EXPECT_EQ(game->mapRows, custom4.grid.GetRows());
    EXPECT_EQ(game->mapColumns, custom4.grid.GetColumns());
}

}  // namespace
