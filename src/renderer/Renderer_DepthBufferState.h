#pragma once
// The depth test and depth writes, with the compare function code.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class DepthBufferState : public State {
public:
    DepthBufferState() = default;

    DepthBufferState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    int32_t compareFunction = 1;
    bool test = true;
    bool write = true;
};

}  // namespace Renderer
