#pragma once
// The alpha test: compare function code and reference.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class AlphaTestingState : public State {
public:
    AlphaTestingState() = default;

    AlphaTestingState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    int32_t compareFunction = 7;
    float reference = 0.0f;
    bool enabled = false;
};

}  // namespace Renderer
