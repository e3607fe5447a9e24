// A saved game in the real game continues as the level it was saved from:
// saved in the middle of a level, played on with keys held, loaded and
// played again with the same keys, every object ends where it ended the
// first time; and a replay recorded in the middle of a level plays back to
// the end it had when it was recorded.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_DynamicObject.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Sprite.h"
#include "game/levels/MyGame_Tilemapcreator.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "physics/Physics_PhysicsEngine.h"
#include "physics/Physics_RigidBody.h"
#include "support/TestSupport_InputSource.h"

namespace {

using Brimwork::GameObject;

constexpr float DT = 1.0f / 60.0f;
constexpr uint32_t EDITOR = 0;  // "tilemapcreator"
constexpr int KEY_A = 'A', KEY_D = 'D', KEY_W = 'W', KEY_S = 'S', KEY_SPACE = 0x20;
// Float rounding only: a lost link moves an object by whole units at once.
constexpr float TOLERANCE = 0.05f;

// What an object's state shows of how it will go on: where it is, how its
// body moves, and whether its collision object and body are linked to it.
struct ObjectState {
    std::string describe;
    float x = 0.0f, y = 0.0f;
    float vx = 0.0f, vy = 0.0f;
    bool live = false;
};

std::vector<uint8_t> Bytes(const Core::MemoryFile& file) {
    const uint8_t* data = file.GetBuffer().GetData();
    return std::vector<uint8_t>(data, data + file.GetBuffer().GetSize());
}

// Every object of every layer by id.
std::map<uint32_t, ObjectState> Snapshot(Brimwork::Game& game) {
    std::map<uint32_t, ObjectState> states;
    Brimwork::Level* level = game.GetCurrentLevel();
    if (!level) return states;
    for (int32_t i = 0; i < level->GetLayersCount(); ++i) {
        Brimwork::Layer* layer = level->GetLayer(static_cast<uint32_t>(i));
        if (!layer) continue;
        std::vector<GameObject*> objects;
        layer->GetGameObjects(objects);
        for (GameObject* object : objects) {
            ObjectState state;
            std::ostringstream text;
            text << "layer " << i << " " << object->GetClassName() << " \"" << object->GetName().ToStd() << "\"";
            if (Collision2D::DynamicObject* dynamic = object->GetDynamicObject()) {
                text << " collision(frame " << (dynamic->GetCurrentFrame() != nullptr) << ", owner "
                     << (dynamic->GetOwner() == object) << ")";
            }
            if (object->GetPhysicsId() != 0) {
                const auto body = game.GetPhysicsEngine()->GetRigidBody(object->GetPhysicsId());
                text << " body(owner " << (body && body->GetData() == object) << ")";
                Math::Vector2D v;
                object->GetVelocity(v);
                state.vx = v.x;
                state.vy = v.y;
            }
            state.describe = text.str();
            state.x = object->GetPositionX();
            state.y = object->GetPositionY();
            state.live = !object->IsDestroyed();
            states[object->GetID()] = state;
        }
    }
    return states;
}

// The first lines of a long list of differences, and how many there were.
std::string Shortened(const std::string& lines) {
    constexpr int SHOWN = 12;
    std::istringstream in(lines);
    std::string line, out;
    int count = 0;
    while (std::getline(in, line))
        if (++count <= SHOWN) out += line + "\n";
    if (count > SHOWN) out += "  ... " + std::to_string(count) + " differences in all\n";
    return out;
}

// Every difference between two snapshots, one line each; empty when they
// agree within rounding.
std::string Differences(const std::map<uint32_t, ObjectState>& expected,
                        const std::map<uint32_t, ObjectState>& actual) {
    std::ostringstream out;
    for (const auto& [id, want] : expected) {
        const auto found = actual.find(id);
        if (found == actual.end()) {
            out << "  id " << id << " " << want.describe << ": missing\n";
            continue;
        }
        const ObjectState& got = found->second;
        if (got.describe != want.describe)
            out << "  id " << id << " " << want.describe << " became " << got.describe << "\n";
        if (std::fabs(got.x - want.x) > TOLERANCE || std::fabs(got.y - want.y) > TOLERANCE)
            out << "  id " << id << " " << want.describe << " at (" << want.x << ", " << want.y << ") is at (" << got.x
                << ", " << got.y << ")\n";
        if (std::fabs(got.vx - want.vx) > TOLERANCE || std::fabs(got.vy - want.vy) > TOLERANCE)
            out << "  id " << id << " " << want.describe << " moving (" << want.vx << ", " << want.vy << ") moves ("
                << got.vx << ", " << got.vy << ")\n";
        if (got.live != want.live)
            out << "  id " << id << " " << want.describe << " live " << want.live << " is " << got.live << "\n";
    }
    for (const auto& [id, got] : actual)
        if (!expected.count(id)) out << "  id " << id << " " << got.describe << ": not expected\n";
    return Shortened(out.str());
}

// The keys held from a frame on, until the next step of the list. No key is
// held in a scene's first frame, the one that loads a saved game: after a
// load the keyboard reads nothing until every key is up.
struct KeyStep {
    int frame;
    std::vector<int> keys;
};

struct Scene {
    const char* name;
    uint32_t level;
    const char* levelFile;
    int framesBefore;  // frames played before the save
    int framesAfter;   // frames played after it, twice
    std::vector<KeyStep> keys;
    // Whether nothing moves as the level would go on: what must hold still
    // is then what is compared.
    bool still = false;
};

std::ostream& operator<<(std::ostream& out, const Scene& scene) { return out << scene.name; }

const Scene SCENES[] = {
    // The agent walks into a wall; robots and birds go about their rounds.
    {"play_level_walk", MyGame::PLAY_LEVEL_INDEX, "custom1.txt", 3, 300, {{1, {KEY_D}}}},
    // In flight after the loading time, with a thrust and a turn.
    {"play_level_fly", MyGame::PLAY_LEVEL_INDEX, "custom1.txt", 170, 240,
     {{1, {KEY_W, KEY_D}}, {60, {KEY_W, KEY_SPACE, KEY_D}}, {70, {KEY_W}}, {120, {KEY_A}}, {180, {}}}},
    // A level with more enemies on the ground and in the air.
    {"play_level_enemies", MyGame::PLAY_LEVEL_INDEX, "custom4.txt", 160, 300,
     {{1, {KEY_D}}, {100, {KEY_W, KEY_D}}, {200, {}}}},
    {"tutorial", MyGame::TUTORIAL_LEVEL_INDEX, "custom0.txt", 30, 300, {{1, {KEY_D}}, {150, {KEY_W}}, {220, {}}}},
    // The editor's camera scrolls only at the view's edges once Space has
    // turned that on, and the cursor stays well inside.
    {"editor", EDITOR, "custom1.txt", 20, 120, {{1, {KEY_SPACE}}, {3, {}}}, true},
    {"title_menu", MyGame::START_LEVEL_INDEX, "custom1.txt", 20, 200,
     {{40, {KEY_S}}, {50, {}}, {90, {KEY_W}}, {100, {}}}},
};

class SavedGameInGame : public GameTest::RunningGameInOwnFolder, public ::testing::WithParamInterface<Scene> {
protected:
    void SetUp() override {
        GameTest::RunningGameInOwnFolder::SetUp();
        if (IsSkipped()) return;
        std::filesystem::create_directories(folder->LevelFolder().parent_path().parent_path() / "Saves");
        // Inside the view, away from its edges.
        input.SetCursorPosition(160, 120);
    }

    void Enter(const Scene& scene) {
        Start(MyGame::START_LEVEL_INDEX);
        game->currentLevelFile = scene.levelFile;
        if (scene.level != MyGame::START_LEVEL_INDEX) ChangeTo(scene.level);
        ASSERT_EQ(game->GetCurrentLevelIndex(), scene.level);
        Step(scene.framesBefore);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) game->UpdateWorld(DT);
    }
    // The scene's frames with its keys, from its first frame on or from
    // `from` on; the first of them carries out what was asked for before.
    void Play(const Scene& scene, int from = 0, int to = -1) {
        const int end = to < 0 ? scene.framesAfter : to;
        for (int frame = from; frame < end; ++frame) {
            for (const KeyStep& step : scene.keys) {
                if (step.frame != frame) continue;
                input.ReleaseAll();
                for (int key : step.keys) input.SetKey(key, true);
            }
            game->UpdateWorld(DT);
        }
    }
    // No key down, and none going up: the keyboard as it was when the scene
    // was saved (no key is held before the save).
    void ReleaseKeys() {
        input.ReleaseAll();
        for (int i = 0; i < 2; ++i) game->GetKeyboard()->Update();
    }

    TestSupport::FakeInputSource input;
};

TEST_P(SavedGameInGame, ALoadedSaveGoesOnAsTheSavedLevelWent) {
    const Scene& scene = GetParam();
    Enter(scene);
    const auto saved = Snapshot(*game);
    game->RequestSave("resume");
    Play(scene);
    const auto played = Snapshot(*game);
    if (!scene.still) {
        ASSERT_NE(Differences(saved, played), "") << "the scene moves nothing";
    }

    ReleaseKeys();
    game->RequestLoad("resume");
    Play(scene);
    EXPECT_EQ(Differences(played, Snapshot(*game)), "") << "after the load and " << scene.framesAfter << " frames";
}

TEST_P(SavedGameInGame, ALoadedSaveHoldsTheSavedLinks) {
    const Scene& scene = GetParam();
    Enter(scene);
    const auto saved = Snapshot(*game);
    game->RequestSave("resume");
    Step(1);
    ReleaseKeys();
    game->RequestLoad("resume");
    // The load comes first in the frame; a frame of no time then moves
    // nothing, and every link the saved objects had must hold again.
    game->UpdateWorld(0.0f);
    const auto loaded = Snapshot(*game);
    std::string differences;
    for (const auto& [id, state] : saved) {
        const auto found = loaded.find(id);
        if (found == loaded.end())
            differences += "  id " + std::to_string(id) + " " + state.describe + ": missing\n";
        else if (found->second.describe != state.describe)
            differences +=
                "  id " + std::to_string(id) + " " + state.describe + " became " + found->second.describe + "\n";
    }
    EXPECT_EQ(Shortened(differences), "");
}

TEST_P(SavedGameInGame, AReplayRecordedMidLevelPlaysBackToItsEnd) {
    const Scene& scene = GetParam();
    Enter(scene);
    game->StartReplayRecording("middle");
    // N recorded frames give N - 1 records: the playback ends where the
    // recording stood one frame before its end.
    Play(scene, 0, scene.framesAfter - 1);
    const auto recorded = Snapshot(*game);
    Play(scene, scene.framesAfter - 1);
    game->StopReplayRecording();
    ReleaseKeys();
    Step(1);  // writes the data

    game->StartReplay("middle");
    std::map<uint32_t, ObjectState> played;
    int frames = 0;
    for (; frames < scene.framesAfter + 10; ++frames) {
        game->UpdateWorld(DT);
        if (!game->IsReplaying()) break;
    }
    // The frame that fed the last record is the one that ended the playback;
    // the state from before it comes back only at the next frame.
    played = Snapshot(*game);
    ASSERT_FALSE(game->IsReplaying());
    EXPECT_EQ(frames + 1, scene.framesAfter - 1);
    EXPECT_EQ(Differences(recorded, played), "") << "after " << frames + 1 << " frames played back";
}

// What a loaded game holds it writes again: every field read goes back where
// it came from, the game's own included.
TEST_P(SavedGameInGame, SaveLoadSaveGivesTheSameBytes) {
    const Scene& scene = GetParam();
    Enter(scene);
    Core::MemoryFile first;
    game->Save(first);
    ASSERT_FALSE(first.HasFailed());

    game->ClearWorld();
    Core::MemoryFile in(first.GetBuffer().GetData(), first.GetBuffer().GetSize());
    ASSERT_TRUE(game->LoadSavedGame(in));
    EXPECT_EQ(in.GetRemaining(), 0);
    Core::MemoryFile second;
    game->Save(second);
    EXPECT_TRUE(Bytes(second) == Bytes(first))
        << Bytes(first).size() << " bytes saved, " << Bytes(second).size() << " written after the load";
}

// A saved game cut short anywhere fails to load and leaves a cleared world:
// no level, and none of the collision actors it had read.
TEST_P(SavedGameInGame, ASavedGameCutShortLeavesAClearedWorld) {
    const Scene& scene = GetParam();
    Enter(scene);
    Core::MemoryFile file;
    game->Save(file);
    const std::vector<uint8_t> whole = Bytes(file);
    for (size_t cut = 0; cut < whole.size(); cut += 1 + whole.size() / 31) {
        SCOPED_TRACE(cut);
        game->ClearWorld();
        Core::MemoryFile in(whole.data(), static_cast<int32_t>(cut));
        EXPECT_FALSE(game->LoadSavedGame(in));
        EXPECT_EQ(game->GetCurrentLevel(), nullptr);
        EXPECT_TRUE(game->GetCollisionAssets().empty());
        EXPECT_EQ(game->GetCollisionEngine()->GetLayerCount(), 0);
    }
    game->ClearWorld();
    Core::MemoryFile in(whole.data(), static_cast<int32_t>(whole.size()));
    EXPECT_TRUE(game->LoadSavedGame(in));
    ASSERT_NE(game->GetCurrentLevel(), nullptr);
    Step(2);
}

// A saved game with a field blown up anywhere (a count, an index, a number
// of lives, a map size) loads or fails; a failed one leaves a cleared world.
TEST_P(SavedGameInGame, ASavedGameWithAFieldBlownUpLoadsOrFailsCleanly) {
    const Scene& scene = GetParam();
    Enter(scene);
    Core::MemoryFile file;
    game->Save(file);
    const std::vector<uint8_t> whole = Bytes(file);
    // Every 23rd of the way, the largest count and -1 in turn.
    int step = 0;
    for (size_t at = 0; at + 4 <= whole.size(); at += 1 + whole.size() / 23, ++step) {
        const uint32_t value = step % 2 ? 0xffffffffu : 0x7fffffffu;
        SCOPED_TRACE(testing::Message() << at << " " << value);
        std::vector<uint8_t> damaged = whole;
        for (int i = 0; i < 4; ++i) damaged[at + i] = static_cast<uint8_t>(value >> (8 * i));
        game->ClearWorld();
        Core::MemoryFile in(damaged.data(), static_cast<int32_t>(damaged.size()));
        if (!game->LoadSavedGame(in)) {
            EXPECT_EQ(game->GetCurrentLevel(), nullptr);
            EXPECT_TRUE(game->GetCollisionAssets().empty());
        }
    }
}

// The editor goes on with the map it had read and changed, and saves it to
// the same file of the game's own level folder.
TEST_F(SavedGameInGame, TheEditorKeepsItsMapAndItsFile) {
    const Scene& scene = SCENES[4];
    ASSERT_STREQ(scene.name, "editor");
    Enter(scene);
    auto* editor = dynamic_cast<Tilemapcreator*>(game->GetCurrentLevel());
    ASSERT_NE(editor, nullptr);
    editor->grid.Set(3, 2, 1);
    const CustomLevel::LevelGrid grid = editor->GetGrid();
    const Core::String path = editor->filePath;
    ASSERT_GT(grid.GetRows(), 0);

    game->RequestSave("editor");
    Step(1);
    game->RequestLoad("editor");
    Step(1);
    editor = dynamic_cast<Tilemapcreator*>(game->GetCurrentLevel());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->GetGrid() == grid);
    EXPECT_EQ(editor->gridRows, grid.GetRows());
    EXPECT_EQ(editor->filePath, path);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SavedGameInGame, ::testing::ValuesIn(SCENES),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

}  // namespace
