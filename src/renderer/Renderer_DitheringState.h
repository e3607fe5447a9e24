/*
 * Carries a single dithering switch, on by default, which the renderer applies from this object
 * and writes back into it on capture.
 */
#pragma once
// Colour dithering on or off.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class DitheringState : public State {
public:
    DitheringState() = default;

    DitheringState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    bool enabled = true;
};

}  // namespace Renderer
