#pragma once
// The settings of one texture unit: environment mode, filter and wrap codes,
// texturing on or off, automatic coordinates and a one-dimensional target.
// Each of the eight units is its own kind, so a pass can hold one per unit.

#include <cstdint>

#include "renderer/Renderer_State.h"

namespace Renderer {

class TexturingState : public State {
public:
    // Leaves the texture-generation and one-dimensional flags as they are.
    void Reset() override;

    int32_t environmentMode = 1;
    int32_t filter = 0;
    int32_t wrapS = 0;
    int32_t wrapT = 0;
    bool enabled = false;
    bool textureGeneration = false;
    bool oneDimensional = false;

protected:
    TexturingState() = default;
};

#define RENDERER_DECLARE_TEXTURE_UNIT_STATE(N)                  \
    class TextureUnit##N##State : public TexturingState {       \
    public:                                                     \
        TextureUnit##N##State() = default;                      \
        TextureUnit##N##State* CreateInstance() override;       \
        void Apply(IRenderer* renderer) override;               \
        void Capture(IRenderer* renderer) override;             \
    };

RENDERER_DECLARE_TEXTURE_UNIT_STATE(0)
RENDERER_DECLARE_TEXTURE_UNIT_STATE(1)
RENDERER_DECLARE_TEXTURE_UNIT_STATE(2)
RENDERER_DECLARE_TEXTURE_UNIT_STATE(3)
RENDERER_DECLARE_TEXTURE_UNIT_STATE(4)
RENDERER_DECLARE_TEXTURE_UNIT_STATE(5)
RENDERER_DECLARE_TEXTURE_UNIT_STATE(6)
RENDERER_DECLARE_TEXTURE_UNIT_STATE(7)

#undef RENDERER_DECLARE_TEXTURE_UNIT_STATE

}  // namespace Renderer
