#pragma once
// Smooth (1) or flat (any other code) shading.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class ShadingState : public State {
public:
    ShadingState() = default;

    ShadingState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    int32_t mode = 1;
};

}  // namespace Renderer
