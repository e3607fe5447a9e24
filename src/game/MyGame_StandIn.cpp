// Until the game's own create function lands: an application that runs empty
// frames at about 60 per second until the quit message arrives (closing the
// window or SIGINT/SIGTERM).

#include "app/Engine_EngineMain.h"
#include "pal/PAL_ThreadManager.h"

namespace {

class StandInGame : public Engine::Application {
public:
    void EndFrame() override { PAL::ThreadManager::Sleep(16, nullptr); }
};

}  // namespace

Core::SmartPointer<Engine::Application> CreateGame() {
    return Core::SmartPointer<Engine::Application>(new ("MyGame_StandIn", 22) StandInGame());
}
