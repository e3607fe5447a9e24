#pragma once
// Whether OpenGL rescales normals to unit length.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class NormalizeNormalsState : public State {
public:
    NormalizeNormalsState() = default;

    NormalizeNormalsState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    bool enabled = false;
};

}  // namespace Renderer
