#pragma once
// The one application of a process: the engine main drives it frame by frame
// through these operations; the rendering application and the game fill them.

#include "core/Core_Object.h"

namespace Engine {

class Application : public Core::Object {
public:
    // Frame-rate target the rendering application starts with: 1000 frames
    // per second, cap off.
    static constexpr double DEFAULT_DESIRED_FRAME_RATE = 1000.0;
    static constexpr bool DEFAULT_FRAME_RATE_LOCKED = false;

    Application();
    ~Application() override = 0;

    virtual void BeginFrame() {}
    virtual void UpdateFrame() {}
    virtual void EndFrame() {}
    virtual void Shutdown() {}
    // What a capped frame does while it waits: a zero-length sleep.
    virtual void Idle();

    // The one application, or null when none exists.
    static Application* GetInstance();

    // Asks the frame loop to end: the frame in progress completes.
    void Exit();
};

}  // namespace Engine
