// Until the game's own classes land: the framework's game with the game's
// settings (1280 x 720, full screen, vertical sync, capped at 60 frames per
// second), its window title and icon, and a level factory that builds one
// level of one layer which clears the window in the level's colour every
// frame. The game owns the network manager and steps it every frame; nothing
// starts it, so a single-player run opens no socket.

#include "app/Engine_EngineMain.h"
#include "core/Core_String.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_LevelFactory.h"
#include "math/Math_Color.h"

namespace {

// 1280 x 720 at 85 Hz, no multisampling, full screen, vertical sync.
const Engine::ApplicationSettings GAME_SETTINGS{1280, 720, 85, 0, true, true};
const Math::Color STAND_IN_CLEAR_COLOR(0.05f, 0.07f, 0.12f, 1.0f);

class StandInLevelFactory : public Brimwork::LevelFactory {
public:
    uint32_t GetLevelCount() override { return 1; }
    Brimwork::Level* CreateLevel(uint32_t) override {
        auto* level = CORE_NEW Brimwork::Level();
        level->SetName("standin");
        auto* layer = CORE_NEW Brimwork::Layer(0.0f);
        layer->SetName("layer0");
        level->AddLayer(layer);
        level->SetClearColor(STAND_IN_CLEAR_COLOR);
        level->SetClearBackBuffer(true);
        return level;
    }
};

class StandInGame : public Brimwork::Game {
public:
    StandInGame() : Game(CORE_NEW StandInLevelFactory(), GAME_SETTINGS, 0) {
        SetTitle("Pyrdon");
        SetIcon(GetDirectory() + "\\Resources\\GameIcon\\GameIcon.ico");
        SetDesiredFrameRate(60.0);
        LockFrameRate(true);
    }
};

}  // namespace

Core::SmartPointer<Engine::Application> CreateGame() {
    return Core::SmartPointer<Engine::Application>(CORE_NEW StandInGame());
}
