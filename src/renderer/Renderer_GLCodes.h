#pragma once
// The engine's state codes (compare functions, blend factors, stencil
// operations and the fixed-function modes) mapped to OpenGL values. A code
// outside its list maps to the fallback named for it.

#include <cstdint>

namespace Renderer {

// 0 never ... 7 always; fallback never.
uint32_t CompareFunctionToGL(int32_t code);
// 0 keep, 1 zero, 2 replace, 3 increment, 4 decrement, 5 invert; fallback keep.
uint32_t StencilOperationToGL(int32_t code);
// 0 zero ... 10 source alpha saturate; fallback zero.
uint32_t BlendFactorToGL(int32_t code);
// 0 replace, 1 decal, 2 modulate; any other blend.
uint32_t EnvironmentModeToGL(int32_t code);
// 0 repeat, 1 clamp, 2 clamp to edge, 3 clamp to border; fallback clamp.
uint32_t WrapModeToGL(int32_t code);
// 0 linear, 1 exponential; any other squared exponential.
uint32_t FogModeToGL(int32_t code);
// 0 points, 1 lines; any other filled.
uint32_t FillModeToGL(int32_t code);
// 1 smooth; any other flat.
uint32_t ShadingModeToGL(int32_t code);
// 0 back faces; any other front faces.
uint32_t CullFaceToGL(int32_t code);
// The magnification and minification filters of a filter code: 0 nearest, 1
// linear (both through the mip levels when the texture has them); any other
// nearest without mip levels.
void TextureFilterToGL(int32_t code, bool mipmapped, uint32_t& magnification, uint32_t& minification);
// GL_LIGHT0 + index for 0..7; 0 for any other index (no light).
uint32_t LightIndexToGL(int32_t index);

}  // namespace Renderer
