#pragma once
// The scissor rectangle in window pixels and its test.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class ScissorState : public State {
public:
    ScissorState() = default;

    ScissorState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 640;
    int32_t height = 480;
    bool enabled = false;
};

}  // namespace Renderer
