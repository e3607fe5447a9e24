/*
 * Registers each application in its instance slot for as long as it exists, so GetInstance finds
 * it until destruction; Idle sleeps for zero time, and Exit queues a quit request.
 */
#include "app/Engine_Application.h"

#include "core/Core_InstanceSlot.h"
#include "pal/PAL_Messages.h"
#include "pal/PAL_ThreadManager.h"

namespace Engine {

Application::Application() { Core::InstanceSlot<Application>::Set(this); }

Application::~Application() {
    // A destroyed application must not stay reachable.
    Core::InstanceSlot<Application>::Clear(this);
}

void Application::Idle() { PAL::ThreadManager::Sleep(0, nullptr); }

Application* Application::GetInstance() { return Core::InstanceSlot<Application>::Get(); }

void Application::Exit() { PAL::RequestQuit(); }

}  // namespace Engine
