/*
 * Declares a state kind a pass can hold, which the renderer applies and captures back like any
 * other state.
 */
#pragma once
// The depth offset of filled polygons.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class TriangleOffsetState : public State {
public:
    TriangleOffsetState() = default;

    TriangleOffsetState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    float factor = 0.0f;
    float units = 0.0f;
    bool enabled = false;
};

}  // namespace Renderer
