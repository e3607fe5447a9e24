// The play level and the tutorial on crafted level files, in the real game:
// which clones the map places where, where the player starts, the
// background fitted to the map, the loading time, Escape's buttons; and the
// content of both levels' layers that the maps are built from.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_Sound.h"
#include "framework/Brimwork_Sprite.h"
#include "game/content/MyGame_LevelContent.h"
#include "game/levels/MyGame_CustomLevelFile.h"
#include "game/levels/MyGame_PlayLevel.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_BackToMenu.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Projectile.h"
#include "game/objects/MyGame_RobotAI.h"
#include "game/objects/MyGame_Skybg.h"
#include "game/objects/MyGame_SpecialAgent.h"
#include "pal/PAL_FileSystem.h"
#include "support/TestSupport_InputSource.h"

namespace {

namespace fs = std::filesystem;
using Brimwork::GameObject;

constexpr uint32_t PLAY = MyGame::PLAY_LEVEL_INDEX;
constexpr uint32_t TUTORIAL = MyGame::TUTORIAL_LEVEL_INDEX;
constexpr uint32_t PLAY_LEVELS[] = {PLAY, TUTORIAL};
// Layer 1's builder objects come before anything the level adds.
size_t BuiltCount(uint32_t level) { return level == PLAY ? 34 : 41; }

// Frames of 1/8 s: the loading time of 2.5 s is reached exactly.
constexpr float DT = 0.125f;
// The level's first update enters the loading state; 20 more make 2.5 s.
constexpr int FRAMES_TO_LOAD_FINISH = 21;
constexpr int VK_ESCAPE = 0x1B;

std::string Rows(int32_t rows, int32_t columns) {
    return CustomLevel::FormatLevel(CustomLevel::LevelGrid(rows, columns));
}

// A map with the cells set, saved by the writer.
std::string Map(int32_t rows, int32_t columns, std::initializer_list<std::array<int32_t, 3>> cells) {
    CustomLevel::LevelGrid grid(rows, columns);
    for (const auto& [column, row, code] : cells) grid.Set(column, row, code);
    return CustomLevel::FormatLevel(grid);
}

// Each test plays in a folder of its own: the crafted files never reach the
// build's shared level folder.
class PlayLevelInGame : public GameTest::RunningGameInOwnFolder {
protected:
    // Writes the bytes as a file of the level folder beside the executable.
    void WriteLevel(const std::string& name, const std::string& bytes) { folder->WriteLevel(name, bytes); }

    // The level started on the file with the given modes, its first frame not run.
    void Play(uint32_t level, const std::string& bytes, bool checkpointMode = false, bool respawn = false) {
        WriteLevel("crafted.txt", bytes);
        PlayFile(level, "crafted.txt", checkpointMode, respawn);
    }
    void PlayFile(uint32_t level, const char* file, bool checkpointMode = false, bool respawn = false) {
        if (!game) Start(1);
        game->currentLevelFile = file;
        game->checkpointMode = checkpointMode;
        game->respawnAtCheckpoint = respawn;
        ChangeTo(level);
        ASSERT_EQ(game->GetCurrentLevelIndex(), level);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) game->UpdateWorld(DT);
    }
    PlayLevel* Level() const { return dynamic_cast<PlayLevel*>(game->GetCurrentLevel()); }
    Agent* Player() const { return GetObjectByName<Agent>("agent"); }
    // The objects the level's start added to layer 1, once the layer has
    // taken them in: after the builder's, up to its music, which it adds
    // last (the objects' own starts add theirs later).
    std::vector<GameObject*> Added() {
        std::vector<GameObject*> all;
        Layer(1)->GetGameObjects(all);
        const auto first = all.begin() + static_cast<std::ptrdiff_t>(BuiltCount(game->GetCurrentLevelIndex()));
        const auto music = std::find(first, all.end(), static_cast<GameObject*>(Level()->GetMusic()));
        return music == all.end() ? std::vector<GameObject*>() : std::vector<GameObject*>(first, music + 1);
    }
    // Puts the player somewhere else and stops it, as if it had moved
    // during the loading time.
    void Displace(Agent* agent) {
        agent->SetOldPosition(Math::Vector2D(900.0f, 900.0f));
        agent->SetPosition(Math::Vector2D(900.0f, 900.0f));
        agent->SetVelocity(Math::Vector2D(0.0f, 0.0f));
    }
};

void ExpectAt(const GameObject* object, float x, float y, float tolerance = 0.0f) {
    ASSERT_NE(object, nullptr);
    EXPECT_NEAR(object->GetPositionX(), x, tolerance) << object->GetName().ToStd();
    EXPECT_NEAR(object->GetPositionY(), y, tolerance) << object->GetName().ToStd();
}

// Every code in one map, in both levels: the cell before "Z" first, then the
// grid from row 0 up; names, classes and positions of the clones; codes 0,
// 10, 99 and 300 place nothing.
TEST_F(PlayLevelInGame, EveryCodeClonesItsPrototypeOntoItsCell) {
    // Row 0: codes 0 to 22, then 99, 300 and a robot; row 1 (short): a bird,
    // then the checkpoint that "Z" ends.
    std::string row0;
    for (int code = 0; code <= 22; ++code) row0 += std::to_string(code) + " ";
    row0 += "99 300 2";
    const std::string map = "2 26\r\n" + row0 + "\r\n3 16Z\r\n";

    struct Expected {
        const char* name;
        const char* className;
        float x, y;
    };
    std::vector<Expected> expected = {{"checkpointclone", "Checkpoint", 64, 64}};
    const char* classes[] = {nullptr,       "Agentspawn",       "RobotAI",          "RobotBirdAI",      "Applicances",
                             "Objects",     "Objects",          "Objects",          "FlareTrap",        "Wall",
                             nullptr,       "Window",           "Brimwork::Sprite", "Brimwork::Sprite", "Brimwork::Sprite",
                             "Brimwork::Sprite", "Checkpoint",  "Objects",          "Brimwork::Sprite", "Brimwork::Sprite",
                             "FlareTrap",   "FlareTrap",        "FlareTrap"};
    for (int32_t code = 1; code <= 22; ++code) {
        if (code == CustomLevel::TILE_BACKGROUND) continue;
        const char* name = code == CustomLevel::TILE_CHECKPOINT    ? "checkpointclone"
                           : code == CustomLevel::TILE_AGENT_SPAWN ? "agentspawnclone"
                                                                   : CustomLevel::GetTileName(CustomLevel::LevelReader::Play, code);
        expected.push_back({name, classes[code], 64.0f * static_cast<float>(code), 0});
    }
    expected.push_back({"robot", "RobotAI", 64 * 25, 0});
    expected.push_back({"bird", "RobotBirdAI", 0, 64});

    for (uint32_t level : PLAY_LEVELS) {
        SCOPED_TRACE(level);
        Play(level, map);
        EXPECT_EQ(game->mapRows, 2);
        EXPECT_EQ(game->mapColumns, 26);
        EXPECT_FALSE(Level()->IsFileIncomplete());
        // Each clone stands on its cell from the start (the barrel falls
        // once the physics runs).
        for (const Expected& e : expected) {
            std::vector<GameObject*> named;
            Layer(1)->GetGameObjectsByName(e.name, named);
            EXPECT_TRUE(std::any_of(named.begin(), named.end(), [&](const GameObject* o) {
                return o->GetPosition() == Math::Vector2D(e.x, e.y);
            })) << e.name << " at " << e.x << ", " << e.y;
        }
        Frames(1);
        const std::vector<GameObject*> added = Added();
        ASSERT_EQ(added.size(), expected.size() + 1);
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(added[i]->GetName(), expected[i].name) << i;
            EXPECT_STREQ(added[i]->GetClassName(), expected[i].className) << i;
        }
        // The music comes after the map.
        EXPECT_EQ(added.back()->GetName(), "sound1");
        EXPECT_EQ(added.back(), Level()->GetMusic());
        // The heads-up gauge of the same name is never cloned.
        std::vector<GameObject*> hud;
        Layer(0)->GetGameObjects(hud);
        EXPECT_EQ(hud.size(), 10u);
    }
}

// Where the player starts, right after the level's start and again when
// the loading time ends, wherever it went meanwhile.
TEST_F(PlayLevelInGame, ThePlayerStartsOnTheSpawnMarkerOrCheckpoint) {
    const std::string spawnAndCheckpoint = Map(12, 20, {{5, 2, CustomLevel::TILE_AGENT_SPAWN}, {3, 1, CustomLevel::TILE_CHECKPOINT}});
    const std::string spawnOnly = Map(12, 20, {{5, 2, CustomLevel::TILE_AGENT_SPAWN}});
    struct Case {
        const char* name;
        std::string map;
        bool checkpointMode, respawn;
        bool moved;  // false: the player stays wherever it is
        float x, y;
    } cases[] = {
        {"spawn marker at column 5, row 2", spawnOnly, false, false, true, 320, 128},
        {"no spawn marker", Rows(12, 20), false, false, true, 128, 128},
        {"spawn marker ended by Z", "1 3\r\n0 0 1Z\r\n", false, false, true, 128, 0},
        {"checkpoint mode, respawning", spawnAndCheckpoint, true, true, true, 192, 64},
        {"checkpoint mode, first start", spawnAndCheckpoint, true, false, true, 320, 128},
        {"respawning outside checkpoint mode", spawnAndCheckpoint, false, true, true, 320, 128},
        {"checkpoint mode, respawning, no checkpoint", spawnOnly, true, true, false, 0, 0},
    };
    for (uint32_t level : PLAY_LEVELS) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(level) + ": " + c.name);
            Play(level, c.map, c.checkpointMode, c.respawn);
            Agent* agent = Player();
            ASSERT_NE(agent, nullptr);
            if (c.moved) {
                ExpectAt(agent, c.x, c.y);
            } else {
                // Where the builder put it.
                ExpectAt(agent, 277, 404);
            }
            Frames(FRAMES_TO_LOAD_FINISH - 1);
            Displace(agent);
            Frames(1);
            if (c.moved) {
                ExpectAt(agent, c.x, c.y, 1.0f);
            } else {
                ExpectAt(agent, 900, 900, 1.0f);
            }
        }
    }
}

// 10 rows x 12 columns: the background covers the grid; an empty map leaves it.
TEST_F(PlayLevelInGame, TheBackgroundIsStretchedOverTheMap) {
    for (uint32_t level : PLAY_LEVELS) {
        SCOPED_TRACE(level);
        Play(level, Rows(10, 12));
        Skybg* sky = GetObjectByName<Skybg>("skybg");
        ExpectAt(sky, 352, 288);
        EXPECT_EQ(sky->GetScaleX(), 12.0f);
        EXPECT_EQ(sky->GetScaleY(), 10.0f);

        Play(level, "0 0\r\n");
        sky = GetObjectByName<Skybg>("skybg");
        ExpectAt(sky, 134, 82);
        EXPECT_EQ(sky->GetScaleX(), 1.0f);
        EXPECT_EQ(game->mapRows, 0);
    }
}

// The loading picture stays 2.5 s, then goes with its figure, flame and
// clouds, for a complete and an incomplete file alike; an incomplete file
// asks for a level no one has, so nothing changes and the player stays put.
TEST_F(PlayLevelInGame, TheLoadingPictureGoesAfterTwoAndAHalfSeconds) {
    const struct Case {
        const char* name;
        const char* file;  // null: the map below
        std::string map;
        bool incomplete;
    } cases[] = {
        {"complete", nullptr, Map(12, 20, {{5, 2, CustomLevel::TILE_AGENT_SPAWN}}), false},
        {"without Z", nullptr, "2 2\r\n1 0\r\n0 0\r\n", true},
        {"NUL in the body", nullptr, std::string("2 2\r\n1 0\r\n0\0 0Z\r\n", 17), true},
        {"missing", "no such level.txt", "", true},
    };
    const char* const picture[] = {"loading", "FlamingParticle", "Cloud_Effect"};
    for (uint32_t level : PLAY_LEVELS) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(level) + ": " + c.name);
            if (c.file) {
                PlayFile(level, c.file);
            } else {
                Play(level, c.map);
            }
            PlayLevel* play = Level();
            EXPECT_EQ(play->IsFileIncomplete(), c.incomplete);
            EXPECT_TRUE(game->levelActive);
            Frames(FRAMES_TO_LOAD_FINISH - 1);
            EXPECT_EQ(play->GetLoadingMachine()->GetCurrent(), 0);
            ASSERT_NE(GetObjectByName<SpecialAgent>("agent"), nullptr);
            for (const char* name : picture) EXPECT_NE(GetObjectByName<GameObject>(name), nullptr) << name;
            Displace(Player());
            Frames(1);
            EXPECT_EQ(play->GetLoadingMachine()->GetCurrent(), 1);
            EXPECT_EQ(GetObjectByName<SpecialAgent>("agent"), nullptr);
            // The heads-up layer's are gone; layer 1's flame stays.
            for (const char* name : picture) {
                std::vector<GameObject*> left;
                Layer(0)->GetGameObjectsByName(name, left);
                EXPECT_TRUE(left.empty()) << name;
            }
            EXPECT_NE(GetObjectByName<Brimwork::ParticleSystem>("FlamingParticle"), nullptr);
            EXPECT_FALSE(game->IsLevelChangePending());
            if (c.incomplete) {
                ExpectAt(Player(), 900, 900, 1.0f);
            } else {
                ExpectAt(Player(), 320, 128, 1.0f);
            }
            // Nothing more happens later.
            Frames(8);
            EXPECT_EQ(play->GetLoadingMachine()->GetCurrent(), 1);
            EXPECT_EQ(game->GetCurrentLevelIndex(), level);
        }
    }
}

TEST_F(PlayLevelInGame, EscapeOpensAndClosesBothMenuButtonsTogether) {
    TestSupport::FakeInputSource input;
    auto press = [&] {
        input.SetKey(VK_ESCAPE, true);
        Frames(1);
        input.SetKey(VK_ESCAPE, false);
        Frames(1);
    };
    for (uint32_t level : PLAY_LEVELS) {
        SCOPED_TRACE(level);
        Play(level, Rows(12, 20));
        Frames(1);
        BackToMenu* restart = GetObjectByName<BackToMenu>("restart");
        BackToMenu* back = GetObjectByName<BackToMenu>("back");
        ASSERT_TRUE(restart && back);
        EXPECT_FALSE(restart->GetVisible());
        EXPECT_FALSE(back->GetVisible());
        press();
        EXPECT_TRUE(restart->GetVisible());
        EXPECT_TRUE(back->GetVisible());
        press();
        EXPECT_FALSE(restart->GetVisible());
        EXPECT_FALSE(back->GetVisible());
        // Held down, it toggles once.
        input.SetKey(VK_ESCAPE, true);
        Frames(3);
        EXPECT_TRUE(back->GetVisible());
        input.SetKey(VK_ESCAPE, false);
        Frames(1);
        // "back" decides for both.
        restart->SetVisible(false);
        press();
        EXPECT_FALSE(restart->GetVisible());
        EXPECT_FALSE(back->GetVisible());
        // Without "back", Escape does nothing.
        restart->SetVisible(true);
        Layer(0)->RemoveGameObject(back);
        press();
        EXPECT_TRUE(restart->GetVisible());
    }
}

// The music plays at the master volume and follows it; leaving the level
// stops the enemies.
TEST_F(PlayLevelInGame, MusicFollowsTheMasterVolumeAndLeavingStopsTheEnemies) {
    for (uint32_t level : PLAY_LEVELS) {
        SCOPED_TRACE(level);
        if (!game) Start(1);
        game->masterVolume = 0.25f;
        Play(level, Rows(12, 20));
        Brimwork::Sound* music = Level()->GetMusic();
        ASSERT_NE(music, nullptr);
        EXPECT_EQ(music->GetName(), "sound1");
        EXPECT_EQ(music->GetLayer(), Layer(1));
        EXPECT_FLOAT_EQ(music->GetVolume(), 0.25f);
        game->masterVolume = 0.5f;
        Frames(1);
        EXPECT_FLOAT_EQ(music->GetVolume(), 0.5f);
        EXPECT_TRUE(game->levelActive);
        ChangeTo(1);
        EXPECT_FALSE(game->levelActive);
    }
}

// The shipped maps, each in the level that plays it: complete, one spawn
// marker with the player on it, a checkpoint in the checkpoint map. After 10 s
// of play the hidden "projectile" prototype is still there, so a robot that
// sees the player still fires.
TEST_F(PlayLevelInGame, ShippedMapsPlayAndTheirEnemiesKeepFiring) {
    if (!CustomLevel::SlotFileExists(PAL::GetExecutableDirectory(), 0)) GTEST_SKIP() << "the generated resources are not built";
    const struct Case {
        const char* file;
        uint32_t level;
        bool checkpointMode;
    } cases[] = {
        {"custom0.txt", TUTORIAL, false}, {"custom1.txt", PLAY, false}, {"custom2.txt", PLAY, false},
        {"custom3.txt", PLAY, false},     {"custom4.txt", PLAY, true},
    };
    constexpr float STEP = 1.0f / 30.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PlayFile(c.level, c.file, c.checkpointMode);
        EXPECT_FALSE(Level()->IsFileIncomplete());
        std::vector<GameObject*> spawns, checkpoints;
        Layer(1)->GetGameObjectsByName("agentspawnclone", spawns);
        Layer(1)->GetGameObjectsByName("checkpointclone", checkpoints);
        ASSERT_EQ(spawns.size(), 1u);
        ExpectAt(Player(), spawns[0]->GetPositionX(), spawns[0]->GetPositionY());
        if (c.checkpointMode) {
            EXPECT_FALSE(checkpoints.empty());
        }

        for (int frame = 0; frame < 300; ++frame) {
            game->UpdateWorld(STEP);
            ASSERT_EQ(game->GetCurrentLevelIndex(), c.level) << "left at frame " << frame;
        }
        const Projectile* prototype = GetObjectByName<Projectile>("projectile");
        ASSERT_NE(prototype, nullptr);
        EXPECT_FALSE(prototype->GetVisible());

        // A robot of the map with the player standing beside it.
        std::vector<GameObject*> robots;
        Layer(1)->GetGameObjectsByName("robot", robots);
        const auto onMap = std::find_if(robots.begin(), robots.end(), [](const GameObject* r) {
            return dynamic_cast<const RobotAI*>(r) && r->GetPositionX() >= -32.0f && r->GetPositionY() >= -32.0f;
        });
        ASSERT_NE(onMap, robots.end());
        const uint32_t before = GameObject::GetIdCounter();
        bool fired = false;
        for (int frame = 0; frame < 90 && !fired; ++frame) {
            Agent* agent = Player();
            ASSERT_NE(agent, nullptr);
            agent->SetOldPosition((*onMap)->GetPosition() + Math::Vector2D(64.0f, 0.0f));
            agent->SetPosition((*onMap)->GetPosition() + Math::Vector2D(64.0f, 0.0f));
            game->UpdateWorld(STEP);
            std::vector<GameObject*> shots;
            Layer(1)->GetGameObjectsByName("CProj", shots);
            fired = std::any_of(shots.begin(), shots.end(), [&](const GameObject* s) { return s->GetID() >= before; });
        }
        EXPECT_TRUE(fired);
    }
}

// Checkpoint mode on the shipped checkpoint map: the player who reached the
// checkpoint and loses its last life goes to the lose screen, and the next
// start of the map puts it on the checkpoint.
TEST_F(PlayLevelInGame, TheCheckpointMapLosesToTheLoseScreenAndRestartsOnItsCheckpoint) {
    if (!CustomLevel::SlotFileExists(PAL::GetExecutableDirectory(), 4)) GTEST_SKIP() << "the generated resources are not built";
    constexpr uint32_t LOSE = 7;
    PlayFile(PLAY, "custom4.txt", true, false);
    std::vector<GameObject*> checkpoints;
    Layer(1)->GetGameObjectsByName("checkpointclone", checkpoints);
    ASSERT_FALSE(checkpoints.empty());
    const Math::Vector2D checkpoint = checkpoints.front()->GetPosition();
    Frames(FRAMES_TO_LOAD_FINISH);
    Agent* agent = Player();
    ASSERT_NE(agent, nullptr);
    EXPECT_NE(agent->GetPosition(), checkpoint);
    // It walks through the post.
    for (float dx = -48.0f; dx <= 48.0f && !agent->checkpointReached; dx += 8.0f) {
        agent->SetPosition(checkpoint + Math::Vector2D(dx, 0.0f));
        agent->SetVelocity(Math::Vector2D(0.0f, 0.0f));
        Frames(1);
    }
    ASSERT_TRUE(agent->checkpointReached);
    // The last life goes.
    agent->lives = 0;
    for (int frame = 0; frame < 3 && game->GetCurrentLevelIndex() == PLAY; ++frame) Frames(1);
    EXPECT_EQ(game->GetCurrentLevelIndex(), LOSE);
    EXPECT_TRUE(game->respawnAtCheckpoint);
    EXPECT_TRUE(game->checkpointMode);

    ChangeTo(PLAY);
    ExpectAt(Player(), checkpoint.x, checkpoint.y);
    Frames(FRAMES_TO_LOAD_FINISH - 1);
    Displace(Player());
    Frames(1);
    ExpectAt(Player(), checkpoint.x, checkpoint.y, 1.0f);
}

// ---------------------------------------------------------------- content

// Layer 1 of both levels as the builders make it: the objects in table
// order, the bodies, the player on "FLYING" with its arm and jet pack
// mounted, and lookups that tell the two "agent" objects apart by class.
TEST_F(PlayLevelInGame, LayerOneHoldsThePrototypesAndThePlayerRigged) {
    struct Case {
        uint32_t level;
        size_t objects;
        size_t bodies;
        std::vector<std::string> bodiless;
    } cases[] = {
        {PLAY, 34, 24, {"box", "flare2", "flare1", "flare3", "wall"}},
        {TUTORIAL, 41, 25, {"flare2", "flare1", "flare3", "wall", "sprite0", "sprite2", "sprite3", "sprite4", "sprite5",
                            "sprite6", "sprite1", "sprite7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        PlayFile(c.level, "no such level.txt");
        Agent* agent = GetObjectByName<Agent>("agent");
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->GetLayer(), Layer(1));
        EXPECT_EQ(agent->GetCurrentAnimationIndex(), 2u);
        SpecialAgent* figure = GetObjectByName<SpecialAgent>("agent");
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->GetLayer(), Layer(0));

        Frames(1);
        std::vector<GameObject*> objects;
        Layer(1)->GetGameObjects(objects);
        ASSERT_GE(objects.size(), c.objects);
        const auto records = LevelContent::GetLayerRecords(static_cast<int32_t>(c.level), 1);
        ASSERT_EQ(records.size(), c.objects);
        size_t bodies = 0;
        for (size_t i = 0; i < c.objects; ++i) {
            EXPECT_EQ(objects[i]->GetName(), LevelContent::NameOf(records[i])) << i;
            const auto* sprite = dynamic_cast<const Brimwork::Sprite*>(objects[i]);
            if (!sprite) continue;
            const bool body = sprite->GetPhysicsId() != 0;
            bodies += body;
            const bool listed =
                std::find(c.bodiless.begin(), c.bodiless.end(), sprite->GetName().ToStd()) != c.bodiless.end();
            EXPECT_NE(body, listed) << sprite->GetName().ToStd();
        }
        EXPECT_EQ(bodies, c.bodies);

        GameObject* arm = GetObjectByName<GameObject>("arm");
        GameObject* jetPack = GetObjectByName<Brimwork::ParticleSystem>("JetPack");
        ASSERT_TRUE(arm && jetPack);
        const Math::Vector2D armBefore = arm->GetPosition();
        const Math::Vector2D jetBefore = jetPack->GetPosition();
        agent->SetPosition(agent->GetPosition() + Math::Vector2D(10.0f, 0.0f));
        EXPECT_EQ(arm->GetPosition(), armBefore + Math::Vector2D(10.0f, 0.0f));
        EXPECT_EQ(jetPack->GetPosition(), jetBefore + Math::Vector2D(10.0f, 0.0f));
    }
}

}  // namespace
