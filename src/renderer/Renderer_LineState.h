/*
 * Render state carrying one float, the line width. It starts at 1.0, and Reset restores that
 * value.
 */
#pragma once
// The width of drawn lines.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class LineState : public State {
public:
    LineState() = default;

    LineState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    float width = 1.0f;
};

}  // namespace Renderer
