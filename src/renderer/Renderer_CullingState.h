#pragma once
// Face culling: 0 back faces, any other code front faces.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class CullingState : public State {
public:
    CullingState() = default;

    CullingState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    int32_t face = 0;
    bool enabled = true;
};

}  // namespace Renderer
