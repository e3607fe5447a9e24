#pragma once
// Blending with source and destination factor codes.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class AlphaBlendingState : public State {
public:
    AlphaBlendingState() = default;

    AlphaBlendingState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    int32_t sourceFactor = 6;
    int32_t destinationFactor = 7;
    bool enabled = false;
};

}  // namespace Renderer
