/*
 * Turns the engine's integer state codes into OpenGL enum values, using lookup tables for the
 * contiguous lists and switches for the short ones. Each mapping falls back to one fixed GL value,
 * so any input code still yields a valid enum.
 */
#include "renderer/Renderer_GLCodes.h"

#include <GL/gl.h>

#include <iterator>

#include "renderer/Renderer_BlendFactor.h"

namespace Renderer {

uint32_t CompareFunctionToGL(int32_t code) {
    static const uint32_t kTable[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_GEQUAL, GL_NOTEQUAL, GL_ALWAYS};
    // The range test runs before indexing, so a code such as 9 or -1 returns GL_NEVER instead of
    // reading past the eight entries.
    return code >= 0 && code < 8 ? kTable[code] : GL_NEVER;
}

uint32_t StencilOperationToGL(int32_t code) {
    static const uint32_t kTable[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};
    return code >= 0 && code < 6 ? kTable[code] : GL_KEEP;
}

uint32_t BlendFactorToGL(int32_t code) {
    // Indexed by BlendFactor.
    static const uint32_t kTable[] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR,          GL_ONE_MINUS_SRC_COLOR,
                                      GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                      GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};
    // Stops the build if BlendFactor gains or loses a value without this table following, since
    // the table is indexed directly by the enum.
    static_assert(std::size(kTable) == BLEND_SOURCE_ALPHA_SATURATE + 1);
    // The bounds are the enum's own first and last values, so the check moves with the
    // static_assert above.
    return code >= BLEND_ZERO && code <= BLEND_SOURCE_ALPHA_SATURATE ? kTable[code] : GL_ZERO;
}

uint32_t EnvironmentModeToGL(int32_t code) {
    switch (code) {
        case 0: return GL_REPLACE;
        case 1: return GL_DECAL;
        case 2: return GL_MODULATE;
        default: return GL_BLEND;
    }
}

uint32_t WrapModeToGL(int32_t code) {
    switch (code) {
        case 0: return GL_REPEAT;
        case 1: return GL_CLAMP;
        case 2: return GL_CLAMP_TO_EDGE;
        case 3: return GL_CLAMP_TO_BORDER;
        default: return GL_CLAMP;
    }
}

uint32_t FogModeToGL(int32_t code) {
    switch (code) {
        case 0: return GL_LINEAR;
        case 1: return GL_EXP;
        default: return GL_EXP2;
    }
}

uint32_t FillModeToGL(int32_t code) {
    switch (code) {
        case 0: return GL_POINT;
        case 1: return GL_LINE;
        default: return GL_FILL;
    }
}

uint32_t ShadingModeToGL(int32_t code) { return code == 1 ? GL_SMOOTH : GL_FLAT; }

uint32_t CullFaceToGL(int32_t code) { return code == 0 ? GL_BACK : GL_FRONT; }

// Every case writes both outputs, so a caller never sees a value it passed in left unchanged.
void TextureFilterToGL(int32_t code, bool mipmapped, uint32_t& magnification, uint32_t& minification) {
    switch (code) {
        case 0:
            magnification = GL_NEAREST;
            minification = mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
            break;
        case 1:
            magnification = GL_LINEAR;
            // With mipmaps, linear filtering also blends between mip levels (trilinear); nearest
            // picks a single level.
            minification = mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
            break;
        default:
            magnification = GL_NEAREST;
            minification = GL_NEAREST;
            break;
    }
}

// The GL light enums are consecutive, so index 3 gives GL_LIGHT0 + 3, which is GL_LIGHT3; index 8
// gives 0.
uint32_t LightIndexToGL(int32_t index) { return index >= 0 && index < 8 ? uint32_t(GL_LIGHT0 + index) : 0u; }

}  // namespace Renderer
