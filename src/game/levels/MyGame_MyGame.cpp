/*
 * Builds the game: CreateGame makes the level factory and the game with the fixed settings and the
 * title menu as first level, the constructor sets frame rate, volume, physics and window, and
 * OnGameStart gives the game-wide variables their first values.
 */
#include "game/levels/MyGame_MyGame.h"

#include "app/Engine_EngineMain.h"
#include "framework/Brimwork_FrameTrace.h"
#include "game/levels/MyGame_ContactFilterTable.h"
#include "game/levels/MyGame_MyLevelFactory.h"
#include "physics/Physics_PhysicsEngine.h"

const Engine::ApplicationSettings MyGame::SETTINGS{1280, 720, 85, 0, true, true};

MyGame::MyGame(MyLevelFactory* levelFactory, const Engine::ApplicationSettings& settings, uint32_t startLevelIndex)
    : Brimwork::Game(levelFactory, settings, startLevelIndex), currentLevelFile() {
    SetDesiredFrameRate(FRAME_RATE);
    LockFrameRate(true);
    SetMasterVolume(1.0f);
    GetPhysicsEngine()->SetScale(PHYSICS_SCALE);
    GetPhysicsEngine()->SetAccuracy(PHYSICS_ACCURACY);
    SetTitle("MyGame");
    SetIcon(GetDirectory() + "\\Resources\\GameIcon\\GameIcon.ico");
}

MyGame::~MyGame() = default;

void MyGame::OnGameStart() {
    showLogo = true;
    levelActive = false;
    respawnAtCheckpoint = false;
    mapRows = 21;
    mapColumns = 21;
    // The same file as START_LEVEL_FILE; the map size starts at 21 x 21.
    currentLevelFile = "custom5.txt";
    masterVolume = 1.0f;
    checkpointMode = false;
    // Replaces the title "MyGame" set by the constructor.
    SetTitle("Pyrdon");
}

// The static_cast keeps a null instance null.
MyGame* GetGame() { return static_cast<MyGame*>(Brimwork::Game::GetInstance()); }

Core::SmartPointer<Engine::Application> CreateGame() {
    Brimwork::TraceFramesWhenAsked();
    auto* factory = CORE_NEW MyLevelFactory();
    return Core::SmartPointer<Engine::Application>(
        CORE_NEW MyGame(factory, MyGame::SETTINGS, MyGame::START_LEVEL_INDEX));
}
