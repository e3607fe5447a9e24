#pragma once
// The stencil test: compare function and stencil operation codes, reference and masks.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class StencilBufferState : public State {
public:
    StencilBufferState() = default;

    StencilBufferState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    int32_t compareFunction = 7;
    int32_t failOperation = 0;
    int32_t depthFailOperation = 0;
    int32_t passOperation = 0;
    int32_t reference = 0;
    uint32_t compareMask = 0xFFFFFFFFu;
    uint32_t writeMask = 0xFFFFFFFFu;
    bool enabled = false;
};

}  // namespace Renderer
