#include "app/Engine_Application.h"

#include "pal/PAL_Messages.h"
#include "pal/PAL_ThreadManager.h"

namespace Engine {

namespace {

Application* g_instance = nullptr;

}  // namespace

Application::Application() { g_instance = this; }

Application::~Application() {
    // A destroyed application must not stay reachable.
    if (g_instance == this) g_instance = nullptr;
}

void Application::Idle() { PAL::ThreadManager::Sleep(0, nullptr); }

Application* Application::GetInstance() { return g_instance; }

void Application::Exit() { PAL::RequestQuit(); }

}  // namespace Engine
