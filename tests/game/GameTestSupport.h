#pragma once
// The real game in a small window: MyGame with its own level factory,
// started on a level of choice, and level changes carried out at once.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Engine_ApplicationSettings.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/levels/MyGame_MyLevelFactory.h"

namespace GameTest {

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
        game = new MyGame(factory, SMALL_WINDOW, startLevel);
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
};

}  // namespace GameTest
