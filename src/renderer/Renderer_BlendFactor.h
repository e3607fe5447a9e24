#pragma once
// The codes of the blend factors that blending states, particle effects and
// render entries store (source and destination); a code outside the list
// blends with zero.

#include <cstdint>

namespace Renderer {

enum BlendFactor : int32_t {
    BLEND_ZERO = 0,
    BLEND_ONE = 1,
    BLEND_SOURCE_COLOR = 2,
    BLEND_ONE_MINUS_SOURCE_COLOR = 3,
    BLEND_DESTINATION_COLOR = 4,
    BLEND_ONE_MINUS_DESTINATION_COLOR = 5,
    BLEND_SOURCE_ALPHA = 6,
    BLEND_ONE_MINUS_SOURCE_ALPHA = 7,
    BLEND_DESTINATION_ALPHA = 8,
    BLEND_ONE_MINUS_DESTINATION_ALPHA = 9,
    BLEND_SOURCE_ALPHA_SATURATE = 10,
};

}  // namespace Renderer
