#pragma once
// How polygons are filled: 0 points, 1 lines, any other code filled.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class FillingState : public State {
public:
    FillingState() = default;

    FillingState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    int32_t mode = 2;
};

}  // namespace Renderer
