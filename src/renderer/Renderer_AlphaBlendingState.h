/*
 * Holds one blending setup as plain fields that the renderer reads when the state is applied and
 * fills when it is captured; by default blending is off, with source-alpha over
 * one-minus-source-alpha factors.
 */
#pragma once
// Blending with source and destination factor codes (BlendFactor).

#include <cstdint>

#include "renderer/Renderer_BlendFactor.h"
#include "renderer/Renderer_State.h"

namespace Renderer {

class AlphaBlendingState : public State {
public:
    AlphaBlendingState() = default;

    AlphaBlendingState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    int32_t sourceFactor = BLEND_SOURCE_ALPHA;
    int32_t destinationFactor = BLEND_ONE_MINUS_SOURCE_ALPHA;
    bool enabled = false;
};

}  // namespace Renderer
