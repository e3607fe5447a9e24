// The state codes against OpenGL's values, with the fallbacks of codes
// outside their lists.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "renderer/Renderer_GLCodes.h"

using namespace Renderer;

// Each table row pairs a code-to-OpenGL mapping with the enums that codes 0, 1, 2 and on must
// give, plus one code past the list and the value that code falls back to.
TEST(GLCodes, CodesAndFallbacks) {
    struct Case {
        const char* what;
        uint32_t (*map)(int32_t);
        std::vector<uint32_t> values;  // codes 0, 1, 2, ...
        int32_t outside;
        uint32_t fallback;
    };
    const Case cases[] = {
        {"compare", CompareFunctionToGL,
         {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_GEQUAL, GL_NOTEQUAL, GL_ALWAYS}, 8, GL_NEVER},
        {"stencil", StencilOperationToGL, {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT}, 6, GL_KEEP},
        {"blend", BlendFactorToGL,
         {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
          GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE},
         11, GL_ZERO},
        {"environment", EnvironmentModeToGL, {GL_REPLACE, GL_DECAL, GL_MODULATE}, 3, GL_BLEND},
        {"wrap", WrapModeToGL, {GL_REPEAT, GL_CLAMP, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER}, 4, GL_CLAMP},
        {"fog", FogModeToGL, {GL_LINEAR, GL_EXP}, 2, GL_EXP2},
        {"fill", FillModeToGL, {GL_POINT, GL_LINE}, 2, GL_FILL},
        {"shading", ShadingModeToGL, {GL_FLAT, GL_SMOOTH}, 2, GL_FLAT},
        {"cull", CullFaceToGL, {GL_BACK, GL_FRONT}, 2, GL_FRONT},
        {"light", LightIndexToGL, {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2, GL_LIGHT3, GL_LIGHT4, GL_LIGHT5, GL_LIGHT6, GL_LIGHT7},
         8, 0},
    };
    for (const Case& c : cases) {
        // Codes are checked in list order. The message names the row and the code, so a failure
        // shows exactly which entry moved.
        for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(c.map(int32_t(i)), c.values[i]) << c.what << " " << i;
        EXPECT_EQ(c.map(c.outside), c.fallback) << c.what;
        // A negative code must map like the first code past the list. For shading and cull, the
        // expected value is the mapping's own answer for that outside code, not the row's fallback
        // field.
        EXPECT_EQ(c.map(-1), c.what == std::string("shading") || c.what == std::string("cull") ? c.map(c.outside)
                                                                                               : c.fallback)
            << c.what;
    }

    // For one filter code and mipmap flag, gives the magnification and minification enums expected
    // back.
    struct Filter {
        int32_t code;
        bool mipmapped;
        uint32_t magnification, minification;
    };
    // The mipmap flag only changes minification: code 1 gives GL_LINEAR alone, or
    // GL_LINEAR_MIPMAP_LINEAR with mipmaps. Code 2 lies outside the list and gets nearest on both,
    // even when mipmapped.
    const Filter filters[] = {
        {0, false, GL_NEAREST, GL_NEAREST},
        {0, true, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST},
        {1, false, GL_LINEAR, GL_LINEAR},
        {1, true, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},
        {2, true, GL_NEAREST, GL_NEAREST},
    };
    for (const Filter& f : filters) {
        // Both outputs start at zero, so a call that leaves one unwritten fails the check instead
        // of passing on leftover values.
        uint32_t magnification = 0, minification = 0;
        TextureFilterToGL(f.code, f.mipmapped, magnification, minification);
        EXPECT_EQ(magnification, f.magnification) << f.code;
        EXPECT_EQ(minification, f.minification) << f.code << " " << f.mipmapped;
    }
}
