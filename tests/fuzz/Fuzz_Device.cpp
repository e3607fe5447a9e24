#include "fuzz/Fuzz_Device.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "renderer/Internal_TextureOGL.h"
#include "renderer/Renderer_ITexture.h"
#include "support/TestSupport_GLDevice.h"

namespace Fuzz {

namespace {

// Held to the end of the process, reachable from here: the context's
// teardown order at exit is of no interest.
TestSupport::GLDevice* g_device = nullptr;
std::vector<Core::SmartPointer<Renderer::ITexture>>* g_kept = nullptr;

}  // namespace

void StartDevice() {
    static const bool started = [] {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        g_device = new TestSupport::GLDevice(64, 64, false);
        if (!g_device->Get()) return false;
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
