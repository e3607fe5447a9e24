#pragma once
// The game itself: the framework's game with the game's start-up settings,
// the game-wide variables through which levels and objects share state
// across level changes, and the contact hook that decides by the two
// objects' names which contacts push and how hard.

#include <cstdint>

#include "app/Engine_ApplicationSettings.h"
#include "core/Core_String.h"
#include "framework/Brimwork_Game.h"

class MyLevelFactory;
namespace Brimwork {
class GameObject;
}

class MyGame : public Brimwork::Game {
public:
    // What the game asks of the display: 1280 x 720 at 85 Hz, no
    // multisampling, full screen, vertical sync.
    static const Engine::ApplicationSettings SETTINGS;
    // The title menu.
    static constexpr uint32_t START_LEVEL_INDEX = 1;
    static constexpr double FRAME_RATE = 60.0;
    static constexpr float PHYSICS_SCALE = 15.0f;
    static constexpr uint32_t PHYSICS_ACCURACY = 150;
    // The level indices whose contacts follow the play filter.
    static constexpr uint32_t PLAY_LEVEL_INDEX = 3;
    static constexpr uint32_t TUTORIAL_LEVEL_INDEX = 8;

    // The framework's engines first, then the frame-rate cap, the sound
    // engine's master volume, the physics scale and accuracy, the start-up
    // title and the icon.
    MyGame(MyLevelFactory* levelFactory, const Engine::ApplicationSettings& settings, uint32_t startLevelIndex);
    ~MyGame() override;

    // Gives every game-wide variable its first value, then the title "Pyrdon".
    void OnGameStart() override;
    // The play filter in the play level and the tutorial, the default
    // filter in the other seven levels, a plain contact anywhere else.
    bool OnSpriteContact(Brimwork::GameObject* sprite, Brimwork::GameObject* other, float& restitution,
                         float& friction) override;
    // The hook for any level index, so the choice of filter can be asked
    // without building that level.
    static bool FilterContact(uint32_t levelIndex, Brimwork::GameObject* sprite, Brimwork::GameObject* other,
                              float& restitution, float& friction);
    static bool ShouldCollideDefault(Brimwork::GameObject* sprite, Brimwork::GameObject* other, float& restitution,
                                     float& friction);
    static bool ShouldCollidePlay(Brimwork::GameObject* sprite, Brimwork::GameObject* other, float& restitution,
                                  float& friction);

    // ------------------------------------------------- game-wide variables
    // Not saved with a saved game; only OnGameStart and the classes that own
    // them change them.
    bool levelActive = false;
    int32_t mapRows = 0;
    int32_t mapColumns = 0;
    Core::String currentLevelFile;
    bool respawnAtCheckpoint = false;
    bool checkpointMode = false;
    float masterVolume = 0.0f;
    bool showLogo = false;
};

// The one game, or null before it is created. Holds no reference.
MyGame* GetGame();
