/*
 * Declares the point-size state; its one field, size, starts at 1, and Reset returns it there.
 */
#pragma once
// The size of drawn points.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class PointState : public State {
public:
    PointState() = default;

    PointState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    float size = 1.0f;
};

}  // namespace Renderer
