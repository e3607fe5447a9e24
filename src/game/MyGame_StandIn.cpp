// Until the game's own create function lands: an application that opens the
// game's window (1280 x 720, titled "Pyrdon", with its icon) and runs empty
// frames at about 60 per second until the quit message arrives (closing the
// window, or SIGINT/SIGTERM).

#include "app/Engine_EngineMain.h"
#include "core/Core_String.h"
#include "pal/PAL_FileSystem.h"
#include "pal/PAL_ThreadManager.h"
#include "pal/PAL_Window.h"

namespace {

class StandInGame : public Engine::Application {
public:
    StandInGame() : m_window(1280, 720) {
        m_window.SetTitle("Pyrdon");
        Core::String icon = PAL::GetExecutableDirectory();
        icon += "\\Resources\\GameIcon\\GameIcon.ico";
        m_window.SetIcon(icon.c_str());
        m_window.SetVisible(true);
    }
    void EndFrame() override { PAL::ThreadManager::Sleep(16, nullptr); }

private:
    PAL::Window m_window;
};

}  // namespace

Core::SmartPointer<Engine::Application> CreateGame() {
    return Core::SmartPointer<Engine::Application>(new ("MyGame_StandIn", 22) StandInGame());
}
