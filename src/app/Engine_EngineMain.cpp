#include "app/Engine_EngineMain.h"

#include <cstdio>

#include "core/Core_CoreSystem.h"
#include "math/Math_BoundingVolume.h"
#include "pal/PAL_Messages.h"

int32_t EngineMain(const char* commandLine) {
    (void)commandLine;
    Core::CoreSystem core;
    // The bounding-volume code's scratch records live exactly as long as the game.
    Math::CreateBoundingScratch();
    Core::SmartPointer<Engine::Application> game = CreateGame();
    if (!game) {
        std::fprintf(stderr, "The game could not be created.\n");
        Math::FreeBoundingScratch();
        return 1;
    }
    // The pump runs before every frame, the first included, so a quit that is
    // already queued lets no frame run, and a quit asked for during a frame
    // lets that frame finish.
    while (PAL::PumpMessages()) {
        game->BeginFrame();
        game->UpdateFrame();
        game->EndFrame();
    }
    game->Shutdown();
    game.Release();  // the last reference: the game is destroyed before the core stops
    Math::FreeBoundingScratch();
    return 0;
}
