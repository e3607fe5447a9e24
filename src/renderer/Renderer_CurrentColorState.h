#pragma once
// The current vertex colour as a state, so effects can set it and put it back;
// the renderer itself keeps the colour as a plain record.

#include "math/Math_Color.h"
#include "renderer/Renderer_State.h"

namespace Renderer {

class CurrentColorState : public State {
public:
    CurrentColorState() = default;

    CurrentColorState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    Math::Color color = Math::Color{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace Renderer
