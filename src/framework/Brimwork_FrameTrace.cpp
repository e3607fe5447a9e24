#include "framework/Brimwork_FrameTrace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/Brimwork_Game.h"

namespace Brimwork {

namespace {

// The step the line is written at: after the level change, the devices and a
// replay's frame time, so the line names the level this frame updates and
// draws and the dt it runs with, and it is written before the frame is
// shown.
constexpr const char* TRACED_STEP = "OnPreUpdate";

uint64_t s_frames = 0;
double s_time = 0.0;

void WriteFrame(const char* step, float dt) {
    if (std::strcmp(step, TRACED_STEP) != 0) return;
    const Game* game = Game::GetInstance();
    ++s_frames;
    s_time += dt;
    // Standard error is unbuffered and glibc formats a line before its one
    // write: a reader of the pipe never sees half a frame.
    std::fprintf(stderr, "frame %llu dt %.6f time %.6f level %u\n", static_cast<unsigned long long>(s_frames),
                 static_cast<double>(dt), s_time, game ? game->GetCurrentLevelIndex() : 0u);
}

}  // namespace

bool TraceFramesWhenAsked() {
    const char* asked = std::getenv("PYRDON_FRAME_TRACE");
    if (!asked || !*asked || std::strcmp(asked, "0") == 0) return false;
    s_frames = 0;
    s_time = 0.0;
    Game::SetStepObserver(&WriteFrame);
    return true;
}

}  // namespace Brimwork
