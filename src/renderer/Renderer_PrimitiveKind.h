#pragma once
// The codes of what the vertices of a draw call make, as the device's
// SetPrimitiveType and DrawPrimitives take them and as render entries and
// meshes store them; codes 3 and 7 on are not drawn.

#include <cstdint>

namespace Renderer {

enum PrimitiveKind : int32_t {
    PRIMITIVE_POINTS = 0,
    PRIMITIVE_LINES = 1,
    PRIMITIVE_LINE_STRIP = 2,
    PRIMITIVE_TRIANGLES = 4,
    PRIMITIVE_TRIANGLE_STRIP = 5,
    PRIMITIVE_TRIANGLE_FAN = 6,
};

}  // namespace Renderer
