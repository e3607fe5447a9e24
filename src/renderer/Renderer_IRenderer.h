#pragma once
// The engine's rendering device: one abstract interface through which every
// drawing caller sets state, feeds geometry, draws, sets transforms and the
// viewport, clears and presents. Renderer::OGLRenderer is its one implementation.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "math/Math_Color.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector3D.h"
#include "renderer/Renderer_BufferObject.h"
#include "renderer/Renderer_ITexture.h"
#include "renderer/Renderer_Light.h"
#include "renderer/Renderer_PrimitiveKind.h"
#include "renderer/Renderer_Surface.h"

namespace PAL {
class Window;
}

namespace Renderer {

// The render-state kinds (one header each).
class Material;
class NormalizeNormalsState;
class LightingState;
class TextureUnit7State;
class TextureUnit6State;
class TextureUnit5State;
class TextureUnit4State;
class TextureUnit3State;
class TextureUnit2State;
class TextureUnit1State;
class TextureUnit0State;
class LineState;
class PointState;
class DitheringState;
class TriangleOffsetState;
class StencilBufferState;
class DepthBufferState;
class ShadingState;
class FillingState;
class FogState;
class CullingState;
class AlphaTestingState;
class AlphaBlendingState;
class ScissorState;
class ColorMaskState;

// Window pixels, origin at the bottom left as in OpenGL; depth range near..far.
struct ViewportRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    float nearDepth;
    float farDepth;
};

struct ReservedQueryResult {
    bool first;
    int32_t second;
    bool third;
};

// What the device is created from; copied by value.
struct DisplaySettings {
    // Refresh rate and colour bits come from the display's current mode.
    DisplaySettings(int32_t width, int32_t height);

    int32_t width;
    int32_t height;
    int32_t refreshRate;
    int32_t multisampleCount;  // 0: no multisampling
    int32_t colorBits;
    int32_t depthBits;
    int32_t stencilBits;
    PAL::Window* window;  // not owned
    bool fullScreen;
    bool verticalSync;
};

// A deferred copy of a surface's pixels into the frame. Destination
// coordinates are window pixels with the origin at the bottom left.
struct SurfaceBlit {
    Core::SmartPointer<Surface> surface;
    int32_t x;
    int32_t y;
    int32_t sourceX;
    int32_t sourceY;
    int32_t width;
    int32_t height;
    bool flipHorizontal;
    bool flipVertical;
};

// The element count an array setter is told when the caller does not know it;
// draws then trust the caller, as the arrays carry no length of their own.
constexpr int32_t UNKNOWN_COUNT = -1;

class IRenderer : public Core::Object {
public:
    // Render states, one set and one get per kind in kind order: a set copies
    // the values into the device's record of that kind and issues them; a get
    // copies the record back. Then the texture and light slots.
    virtual void SetMaterialState(const Material& state) = 0;
    virtual void SetNormalizeNormalsState(const NormalizeNormalsState& state) = 0;
    virtual void SetLightingState(const LightingState& state) = 0;
    virtual void SetTextureUnit7State(const TextureUnit7State& state) = 0;
    virtual void SetTextureUnit6State(const TextureUnit6State& state) = 0;
    virtual void SetTextureUnit5State(const TextureUnit5State& state) = 0;
    virtual void SetTextureUnit4State(const TextureUnit4State& state) = 0;
    virtual void SetTextureUnit3State(const TextureUnit3State& state) = 0;
    virtual void SetTextureUnit2State(const TextureUnit2State& state) = 0;
    virtual void SetTextureUnit1State(const TextureUnit1State& state) = 0;
    virtual void SetTextureUnit0State(const TextureUnit0State& state) = 0;
    virtual void SetLineState(const LineState& state) = 0;
    virtual void SetPointState(const PointState& state) = 0;
    virtual void SetDitheringState(const DitheringState& state) = 0;
    virtual void SetTriangleOffsetState(const TriangleOffsetState& state) = 0;
    virtual void SetStencilBufferState(const StencilBufferState& state) = 0;
    virtual void SetDepthBufferState(const DepthBufferState& state) = 0;
    virtual void SetShadingState(const ShadingState& state) = 0;
    virtual void SetFillingState(const FillingState& state) = 0;
    virtual void SetFogState(const FogState& state) = 0;
    virtual void SetCullingState(const CullingState& state) = 0;
    virtual void SetAlphaTestingState(const AlphaTestingState& state) = 0;
    virtual void SetAlphaBlendingState(const AlphaBlendingState& state) = 0;
    virtual void SetScissorState(const ScissorState& state) = 0;
    virtual void SetColorMaskState(const ColorMaskState& state) = 0;
    virtual void GetMaterialState(Material& state) = 0;
    virtual void GetNormalizeNormalsState(NormalizeNormalsState& state) = 0;
    virtual void GetLightingState(LightingState& state) = 0;
    virtual void GetTextureUnit7State(TextureUnit7State& state) = 0;
    virtual void GetTextureUnit6State(TextureUnit6State& state) = 0;
    virtual void GetTextureUnit5State(TextureUnit5State& state) = 0;
    virtual void GetTextureUnit4State(TextureUnit4State& state) = 0;
    virtual void GetTextureUnit3State(TextureUnit3State& state) = 0;
    virtual void GetTextureUnit2State(TextureUnit2State& state) = 0;
    virtual void GetTextureUnit1State(TextureUnit1State& state) = 0;
    virtual void GetTextureUnit0State(TextureUnit0State& state) = 0;
    virtual void GetLineState(LineState& state) = 0;
    virtual void GetPointState(PointState& state) = 0;
    virtual void GetDitheringState(DitheringState& state) = 0;
    virtual void GetTriangleOffsetState(TriangleOffsetState& state) = 0;
    virtual void GetStencilBufferState(StencilBufferState& state) = 0;
    virtual void GetDepthBufferState(DepthBufferState& state) = 0;
    virtual void GetShadingState(ShadingState& state) = 0;
    virtual void GetFillingState(FillingState& state) = 0;
    virtual void GetFogState(FogState& state) = 0;
    virtual void GetCullingState(CullingState& state) = 0;
    virtual void GetAlphaTestingState(AlphaTestingState& state) = 0;
    virtual void GetAlphaBlendingState(AlphaBlendingState& state) = 0;
    virtual void GetScissorState(ScissorState& state) = 0;
    virtual void GetColorMaskState(ColorMaskState& state) = 0;
    virtual void SetTexture(int32_t unit, Core::SmartPointer<ITexture> texture) = 0;
    virtual Core::SmartPointer<ITexture> GetTexture(int32_t unit) = 0;
    virtual void SetLight(int32_t index, Core::SmartPointer<Light> light) = 0;
    virtual Core::SmartPointer<Light> GetLight(int32_t index) = 0;

    virtual void SetTextureGenPlane(const Math::Vector4D& plane) = 0;

    virtual void SetCurrentColor(const Math::Color& color) = 0;
    virtual Math::Color GetCurrentColor() = 0;

    // Client arrays stay in the caller's memory. The optional count is the
    // number of vertices (or indices) the array holds; with it, a draw that
    // would read past an array draws nothing.
    virtual void SetVertexArray(const float* vertices, int32_t count = UNKNOWN_COUNT) = 0;
    // Positions of four floats (x, y, z, w) per vertex: with identity matrices
    // they are clip coordinates, so a caller that transforms on the CPU keeps
    // the perspective of each vertex. Replaces the vertex array; null switches
    // it off as SetVertexArray does.
    virtual void SetHomogeneousVertexArray(const float* vertices, int32_t count = UNKNOWN_COUNT) = 0;
    virtual void SetNormalArray(const float* normals, int32_t count = UNKNOWN_COUNT) = 0;
    virtual void SetColorArray(const float* colors, int32_t count = UNKNOWN_COUNT) = 0;
    virtual void SetSecondaryColorArray(const float* colors, int32_t count = UNKNOWN_COUNT) = 0;
    virtual void SetTextureCoordinateArray(int32_t unit, const float* coordinates,
                                           int32_t count = UNKNOWN_COUNT) = 0;
    virtual void SetIndexArray32(const uint32_t* indices, int32_t count = UNKNOWN_COUNT) = 0;
    virtual void SetIndexArray16(const uint16_t* indices, int32_t count = UNKNOWN_COUNT) = 0;

    // kind: a PrimitiveKind; an unknown kind draws nothing.
    virtual void SetPrimitiveType(int32_t kind) = 0;
    virtual int32_t GetPrimitiveType() = 0;

    virtual void DrawRange(int32_t first, int32_t last) = 0;
    virtual void Draw(int32_t count) = 0;
    virtual void DrawPrimitives(int32_t kind, int32_t firstVertex, int32_t primitiveCount) = 0;
    virtual void DrawIndexedPrimitives(int32_t kind, int32_t firstIndex, int32_t primitiveCount) = 0;

    virtual void SetVertexBuffer(int32_t stream, Core::SmartPointer<BufferObject> buffer) = 0;
    virtual void SetIndexBuffer(Core::SmartPointer<BufferObject> buffer) = 0;

    // Queued; drawn over the finished frame when it is presented.
    virtual void DrawSurface(SurfaceBlit blit) = 0;

    virtual void DrawRectangle(float x1, float y1, float x2, float y2) = 0;

    virtual void EnableLineStipple(bool enable) = 0;
    virtual bool IsLineStippleEnabled() = 0;
    virtual void SetLineStipplePattern(uint16_t pattern) = 0;
    virtual uint16_t GetLineStipplePattern() = 0;
    virtual void SetLineStippleFactor(int32_t factor) = 0;
    virtual int32_t GetLineStippleFactor() = 0;

    virtual void Present() = 0;

    virtual void SetViewport(const ViewportRect& viewport) = 0;
    virtual ViewportRect GetViewport() = 0;

    virtual void SetWorldMatrix(const Math::Matrix4x4& matrix) = 0;
    virtual Math::Matrix4x4 GetWorldMatrix() = 0;
    virtual void SetViewMatrix(const Math::Matrix4x4& matrix) = 0;
    virtual Math::Matrix4x4 GetViewMatrix() = 0;
    virtual void SetProjectionMatrix(const Math::Matrix4x4& matrix) = 0;
    virtual Math::Matrix4x4 GetProjectionMatrix() = 0;
    virtual void SetTextureMatrix(int32_t unit, const Math::Matrix4x4& matrix) = 0;
    virtual Math::Matrix4x4 GetTextureMatrix(int32_t unit) = 0;

    virtual bool WorldToScreen(Math::Vector3D& out, const Math::Vector3D& in) = 0;
    virtual bool ScreenToWorld(Math::Vector3D& out, const Math::Vector3D& in) = 0;

    virtual void ClearColorBuffer(const Math::Color& color) = 0;
    virtual void ClearDepthBuffer(float depth) = 0;
    virtual void ClearStencilBuffer(int32_t value) = 0;
    virtual void ClearBuffers(const Math::Color& color, float depth, int32_t stencil) = 0;
    // For depth a caller wrote for its own use and no later draw may see: the
    // area (window pixels) is cleared back to depth before the next draw that
    // tests depth. A depth clear over all of the area first makes that
    // unneeded; one over part of it, or a second request, puts the waiting
    // area back first. Until then the depth buffer holds what was written.
    virtual void RestoreDepthLater(int32_t x, int32_t y, int32_t width, int32_t height, float depth) = 0;

    // Sized to width x height RGB pixels, rows bottom first, each padded to
    // OpenGL's pack alignment.
    virtual void ReadFrameBuffer(std::vector<uint8_t>& destination) = 0;

    virtual void SetDisplaySettings(const DisplaySettings& settings) = 0;
    virtual DisplaySettings GetDisplaySettings() = 0;

    virtual ReservedQueryResult ReservedQuery() = 0;

    virtual void ToggleFullScreen() = 0;

    virtual void EnableVSync(bool enable) = 0;
    virtual bool IsVSyncEnabled() = 0;
};

// Creates the one device from the settings and makes it the current renderer.
Core::SmartPointer<IRenderer> CreateRenderer(const DisplaySettings& settings);
// A new reference to the current renderer, or null.
Core::SmartPointer<IRenderer> GetRenderer();
// The texture of a picture file, shared by exact file name with every other
// user of that file (the device's texture registry); mipmaps asks for the
// mip chain. Drawing code loads its pictures here, not through the device
// class that implements it.
Core::SmartPointer<ITexture> LoadTexture(const Core::String& fileName, bool mipmaps);
// Exact, whole-name look-up in the current renderer's GL extension list.
bool IsGLExtensionSupported(const char* name);

}  // namespace Renderer
