// Until the game's own create function lands: a rendering application with
// the game's settings (1280 x 720, full screen, vertical sync, capped at 60
// frames per second) that opens the game's window with its title and icon and
// clears it every frame until the quit message arrives (closing the window,
// or SIGINT/SIGTERM). Like the game, it owns the network manager and steps it
// every frame; nothing starts it, so a single-player run opens no socket.

#include "app/Engine_EngineMain.h"
#include "app/Engine_RenderingApplication.h"
#include "core/Core_String.h"
#include "math/Math_Color.h"
#include "network/Brimwork_KivNet.h"
#include "pal/PAL_FileSystem.h"

namespace {

// 1280 x 720 at 85 Hz, no multisampling, full screen, vertical sync.
const Engine::ApplicationSettings GAME_SETTINGS{1280, 720, 85, 0, true, true};

class StandInGame : public Engine::RenderingApplication {
public:
    StandInGame() : RenderingApplication(GAME_SETTINGS) {
        GetWindow()->SetTitle("Pyrdon");
        Core::String icon = PAL::GetExecutableDirectory();
        icon += "\\Resources\\GameIcon\\GameIcon.ico";
        GetWindow()->SetIcon(icon.c_str());
        SetDesiredFrameRate(60.0);
        LockFrameRate(true);
    }
    void UpdateFrame() override {
        const double rate = GetCurrentFrameRate();
        const float dt = rate > 0.0 ? static_cast<float>(1.0 / rate) : 0.0f;
        m_network.UpdatePlayerMice(dt);
        m_network.Update(dt);
        if (Renderer::IRenderer* renderer = GetRenderer()) {
            renderer->ClearBuffers(Math::Color(0.05f, 0.07f, 0.12f, 1.0f), 1.0f, 0);
        }
    }

private:
    Brimwork::KivNet m_network;
};

}  // namespace

Core::SmartPointer<Engine::Application> CreateGame() {
    return Core::SmartPointer<Engine::Application>(new ("MyGame_StandIn", 38) StandInGame());
}
