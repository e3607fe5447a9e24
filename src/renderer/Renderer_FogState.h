/*
 * Render state holding the fixed-function fog settings as public fields: a mode code, the colour,
 * linear start and end distances, density and an on/off switch, each with a default.
 */
#pragma once
// Fixed-function fog. Reset leaves the colour alone.

#include <cstdint>

#include "math/Math_Color.h"
#include "renderer/Renderer_State.h"

namespace Renderer {

class FogState : public State {
public:
    FogState() = default;

    FogState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    int32_t mode = 0;
    Math::Color color = Math::Color{1.0f, 1.0f, 1.0f, 1.0f};
    float start = 0.0f;
    float end = 100.0f;
    float density = 0.0f;
    bool enabled = false;
};

}  // namespace Renderer
