#pragma once
// The real game in a small window: MyGame with its own level factory,
// started on a level of choice, and level changes carried out at once.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Engine_ApplicationSettings.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/levels/MyGame_MyLevelFactory.h"
#include "os/OS_Path.h"
#include "support/TestSupport_TempFolder.h"

namespace GameTest {

// The generated resources beside the test program, taken when the program
// starts, before any test stands the program in a folder of its own.
inline const std::filesystem::path SHIPPED_RESOURCES =
    std::filesystem::path(OS::GetExecutableDirectory()) / "Resources";

// The game stood in a folder of its own while this lives: the shipped
// resources linked in, and a levelfiles folder of the test's own that holds
// a one-wall map in each slot named.
class OwnFolder {
public:
    explicit OwnFolder(const std::vector<int>& slots = {}) {
        namespace fs = std::filesystem;
        const fs::path resources = fs::path(m_folder.Path()) / "Resources";
        fs::create_directories(resources / "levelfiles");
        for (const auto& entry : fs::directory_iterator(SHIPPED_RESOURCES))
            if (entry.path().filename() != "levelfiles")
                fs::create_directory_symlink(entry.path(), resources / entry.path().filename());
        for (int slot : slots) WriteLevel("custom" + std::to_string(slot) + ".txt", "1 1\r\n9Z\r\n");
        OS::SetExecutableDirectoryOverride(m_folder.Path());
    }
    ~OwnFolder() { OS::SetExecutableDirectoryOverride(""); }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    std::filesystem::path LevelFolder() const {
        return std::filesystem::path(m_folder.Path()) / "Resources" / "levelfiles";
    }
    std::filesystem::path LevelFile(const std::string& name) const { return LevelFolder() / name; }
    void WriteLevel(const std::string& name, const std::string& text) const {
        m_folder.Write("Resources/levelfiles/" + name, text);
    }
    // Copies the generated maps of the slots into the folder's own levelfiles.
    void CopyShippedLevels(const std::vector<int>& slots) const {
        namespace fs = std::filesystem;
        for (int slot : slots) {
            const std::string name = "custom" + std::to_string(slot) + ".txt";
            const fs::path shipped = SHIPPED_RESOURCES / "levelfiles" / name;
            if (fs::exists(shipped)) fs::copy_file(shipped, LevelFile(name), fs::copy_options::overwrite_existing);
        }
    }

private:
    TestSupport::TempFolder m_folder;
};

// Windowed and small: the game's own settings ask for the full screen.
inline const Engine::ApplicationSettings SMALL_WINDOW{320, 240, 60, 0, false, false};

class RunningGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        Brimwork::GameObject::ResetIdCounter();
    }
    void TearDown() override {
        if (game) game->Shutdown();
        game.Release();
    }
    // The game, its first frame not run yet.
    void Create(uint32_t startLevel, MyLevelFactory* levelFactory = nullptr) {
        factory = levelFactory ? levelFactory : new MyLevelFactory();
        game = new MyGame(factory, settings, startLevel);
    }
    // The game with its first level built and started.
    void Start(uint32_t startLevel, MyLevelFactory* levelFactory = nullptr) {
        Create(startLevel, levelFactory);
        game->UpdateFrame();
    }
    void ChangeTo(uint32_t level) {
        game->GoToLevel(level);
        game->ChangeLevel();
    }
    Brimwork::Layer* Layer(uint32_t index) const { return game->GetCurrentLevel()->GetLayer(index); }

    Core::SmartPointer<MyGame> game;
    MyLevelFactory* factory = nullptr;
    // What the game is made with; a test may change it before Create.
    Engine::ApplicationSettings settings = SMALL_WINDOW;
};

// The running game in a folder of its own, with the generated maps of slots
// 0 to 4 copied in: what a test writes there never reaches the build's
// shared level folder.
class RunningGameInOwnFolder : public RunningGame {
protected:
    void SetUp() override {
        RunningGame::SetUp();
        if (IsSkipped()) return;
        folder = std::make_unique<OwnFolder>();
        folder->CopyShippedLevels({0, 1, 2, 3, 4});
    }
    void TearDown() override {
        RunningGame::TearDown();
        folder.reset();
    }

    std::unique_ptr<OwnFolder> folder;
};

}  // namespace GameTest
