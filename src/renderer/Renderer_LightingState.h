#pragma once
// Fixed-function lighting: on or off, the global ambient colour and the local viewer.

#include <cstdint>

#include "math/Math_Color.h"
#include "renderer/Renderer_State.h"

namespace Renderer {

class LightingState : public State {
public:
    LightingState() = default;

    LightingState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    Math::Color globalAmbient = Math::Color{0.2f, 0.2f, 0.2f, 1.0f};
    bool localViewer = true;
    bool enabled = false;
};

}  // namespace Renderer
