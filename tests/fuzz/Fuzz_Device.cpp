#include "fuzz/Fuzz_Device.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "os/OS_Window.h"
#include "pal/PAL_Window.h"
#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_AdapterInformation.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_ITexture.h"

namespace Fuzz {

namespace {

// Held to the end of the process, reachable from here: the context's
// teardown order at exit is of no interest.
Renderer::AdapterHolder* g_adapter = nullptr;
PAL::Window* g_window = nullptr;
Core::SmartPointer<Renderer::IRenderer>* g_renderer = nullptr;
std::vector<Core::SmartPointer<Renderer::ITexture>>* g_kept = nullptr;

}  // namespace

void StartDevice() {
    static const bool started = [] {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!OS::InitializeVideo()) return false;
        g_adapter = new Renderer::AdapterHolder();
        g_window = new PAL::Window(64, 64);
        Renderer::DisplaySettings settings(64, 64);
        settings.window = g_window;
        settings.fullScreen = false;
        settings.verticalSync = false;
        g_renderer = new Core::SmartPointer<Renderer::IRenderer>(Renderer::CreateRenderer(settings));
        if (!g_renderer->Get()) return false;
        Renderer::TextureRegistry::CreateInstance();
        return true;
    }();
    if (!started) {
        std::fprintf(stderr, "fuzz: no GL context could be made\n");
        std::abort();
    }
}

void KeepTexture(const Core::String& fileName) {
    if (!g_kept) g_kept = new std::vector<Core::SmartPointer<Renderer::ITexture>>();
    g_kept->push_back(Renderer::TextureOGL::Create(fileName, true));
}

}  // namespace Fuzz
