/*
 * Keeps four per-channel write switches, all on by default, which the renderer applies together
 * and fills together when the state is captured.
 */
#pragma once
// Which colour channels drawing writes.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class ColorMaskState : public State {
public:
    ColorMaskState() = default;

    ColorMaskState* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    void Reset() override;

    bool red = true;
    bool green = true;
    bool blue = true;
    bool alpha = true;
};

}  // namespace Renderer
