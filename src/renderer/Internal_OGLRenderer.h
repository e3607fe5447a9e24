#pragma once
// The fixed-function OpenGL device behind Renderer::IRenderer: it owns the
// context on the application's window, keeps the transforms, client arrays
// and deferred raster operations, and switches between window and full screen.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Core_MemoryPool.h"
#include "os/OS_FrameFit.h"

#include "renderer/Renderer_AdapterInformation.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_AlphaBlendingState.h"
#include "renderer/Renderer_AlphaTestingState.h"
#include "renderer/Renderer_ColorMaskState.h"
#include "renderer/Renderer_CullingState.h"
#include "renderer/Renderer_DepthBufferState.h"
#include "renderer/Renderer_DitheringState.h"
#include "renderer/Renderer_FillingState.h"
#include "renderer/Renderer_FogState.h"
#include "renderer/Renderer_LightingState.h"
#include "renderer/Renderer_LineState.h"
#include "renderer/Renderer_MaterialState.h"
#include "renderer/Renderer_NormalizeNormalsState.h"
#include "renderer/Renderer_PointState.h"
#include "renderer/Renderer_ScissorState.h"
#include "renderer/Renderer_ShadingState.h"
#include "renderer/Renderer_StencilBufferState.h"
#include "renderer/Renderer_TexturingState.h"
#include "renderer/Renderer_TriangleOffsetState.h"
#include "renderer/Renderer_RasterCommand.h"

namespace Renderer {

// The error file of the diagnostics: open while the device lives (and
// diagnostics are on); nothing is ever written into it.
class OpenGLErrorLog {
public:
    OpenGLErrorLog();
    ~OpenGLErrorLog();
    OpenGLErrorLog(const OpenGLErrorLog&) = delete;
    OpenGLErrorLog& operator=(const OpenGLErrorLog&) = delete;
    void Close();

private:
    std::FILE* m_file;
};

class OGLRenderer : public IRenderer {
public:
    static constexpr int32_t TEXTURE_MATRIX_COUNT = 8;
    static constexpr int32_t STREAM_COUNT = 16;

    explicit OGLRenderer(const DisplaySettings& settings);
    ~OGLRenderer() override;

    // Render states, texture units and lights (Internal_OGLRenderer_States.cpp).
    void SetMaterialState(const Material& state) override;
    void SetNormalizeNormalsState(const NormalizeNormalsState& state) override;
    void SetLightingState(const LightingState& state) override;
    void SetTextureUnit7State(const TextureUnit7State& state) override;
    void SetTextureUnit6State(const TextureUnit6State& state) override;
    void SetTextureUnit5State(const TextureUnit5State& state) override;
    void SetTextureUnit4State(const TextureUnit4State& state) override;
    void SetTextureUnit3State(const TextureUnit3State& state) override;
    void SetTextureUnit2State(const TextureUnit2State& state) override;
    void SetTextureUnit1State(const TextureUnit1State& state) override;
    void SetTextureUnit0State(const TextureUnit0State& state) override;
    void SetLineState(const LineState& state) override;
    void SetPointState(const PointState& state) override;
    void SetDitheringState(const DitheringState& state) override;
    void SetTriangleOffsetState(const TriangleOffsetState& state) override;
    void SetStencilBufferState(const StencilBufferState& state) override;
    void SetDepthBufferState(const DepthBufferState& state) override;
    void SetShadingState(const ShadingState& state) override;
    void SetFillingState(const FillingState& state) override;
    void SetFogState(const FogState& state) override;
    void SetCullingState(const CullingState& state) override;
    void SetAlphaTestingState(const AlphaTestingState& state) override;
    void SetAlphaBlendingState(const AlphaBlendingState& state) override;
    void SetScissorState(const ScissorState& state) override;
    void SetColorMaskState(const ColorMaskState& state) override;
    void GetMaterialState(Material& state) override;
    void GetNormalizeNormalsState(NormalizeNormalsState& state) override;
    void GetLightingState(LightingState& state) override;
    void GetTextureUnit7State(TextureUnit7State& state) override;
    void GetTextureUnit6State(TextureUnit6State& state) override;
    void GetTextureUnit5State(TextureUnit5State& state) override;
    void GetTextureUnit4State(TextureUnit4State& state) override;
    void GetTextureUnit3State(TextureUnit3State& state) override;
    void GetTextureUnit2State(TextureUnit2State& state) override;
    void GetTextureUnit1State(TextureUnit1State& state) override;
    void GetTextureUnit0State(TextureUnit0State& state) override;
    void GetLineState(LineState& state) override;
    void GetPointState(PointState& state) override;
    void GetDitheringState(DitheringState& state) override;
    void GetTriangleOffsetState(TriangleOffsetState& state) override;
    void GetStencilBufferState(StencilBufferState& state) override;
    void GetDepthBufferState(DepthBufferState& state) override;
    void GetShadingState(ShadingState& state) override;
    void GetFillingState(FillingState& state) override;
    void GetFogState(FogState& state) override;
    void GetCullingState(CullingState& state) override;
    void GetAlphaTestingState(AlphaTestingState& state) override;
    void GetAlphaBlendingState(AlphaBlendingState& state) override;
    void GetScissorState(ScissorState& state) override;
    void GetColorMaskState(ColorMaskState& state) override;
    void SetTexture(int32_t unit, Core::SmartPointer<ITexture> texture) override;
    Core::SmartPointer<ITexture> GetTexture(int32_t unit) override;
    void SetLight(int32_t index, Core::SmartPointer<Light> light) override;
    Core::SmartPointer<Light> GetLight(int32_t index) override;

    void SetTextureGenPlane(const Math::Vector4D& plane) override;
    void SetCurrentColor(const Math::Color& color) override;
    Math::Color GetCurrentColor() override;

    void SetVertexArray(const float* vertices, int32_t count = UNKNOWN_COUNT) override;
    void SetHomogeneousVertexArray(const float* vertices, int32_t count = UNKNOWN_COUNT) override;
    void SetNormalArray(const float* normals, int32_t count = UNKNOWN_COUNT) override;
    void SetColorArray(const float* colors, int32_t count = UNKNOWN_COUNT) override;
    void SetSecondaryColorArray(const float* colors, int32_t count = UNKNOWN_COUNT) override;
    void SetTextureCoordinateArray(int32_t unit, const float* coordinates, int32_t count = UNKNOWN_COUNT) override;
    void SetIndexArray32(const uint32_t* indices, int32_t count = UNKNOWN_COUNT) override;
    void SetIndexArray16(const uint16_t* indices, int32_t count = UNKNOWN_COUNT) override;
    void SetPrimitiveType(int32_t kind) override;
    int32_t GetPrimitiveType() override;
    void DrawRange(int32_t first, int32_t last) override;
    void Draw(int32_t count) override;
    void DrawPrimitives(int32_t kind, int32_t firstVertex, int32_t primitiveCount) override;
    void DrawIndexedPrimitives(int32_t kind, int32_t firstIndex, int32_t primitiveCount) override;
    void SetVertexBuffer(int32_t stream, Core::SmartPointer<BufferObject> buffer) override;
    void SetIndexBuffer(Core::SmartPointer<BufferObject> buffer) override;
    void DrawSurface(SurfaceBlit blit) override;
    void DrawRectangle(float x1, float y1, float x2, float y2) override;
    void EnableLineStipple(bool enable) override;
    bool IsLineStippleEnabled() override;
    void SetLineStipplePattern(uint16_t pattern) override;
    uint16_t GetLineStipplePattern() override;
    void SetLineStippleFactor(int32_t factor) override;
    int32_t GetLineStippleFactor() override;

    void Present() override;
    void SetViewport(const ViewportRect& viewport) override;
    ViewportRect GetViewport() override;
    void SetWorldMatrix(const Math::Matrix4x4& matrix) override;
    Math::Matrix4x4 GetWorldMatrix() override;
    void SetViewMatrix(const Math::Matrix4x4& matrix) override;
    Math::Matrix4x4 GetViewMatrix() override;
    void SetProjectionMatrix(const Math::Matrix4x4& matrix) override;
    Math::Matrix4x4 GetProjectionMatrix() override;
    void SetTextureMatrix(int32_t unit, const Math::Matrix4x4& matrix) override;
    Math::Matrix4x4 GetTextureMatrix(int32_t unit) override;
    bool WorldToScreen(Math::Vector3D& out, const Math::Vector3D& in) override;
    bool ScreenToWorld(Math::Vector3D& out, const Math::Vector3D& in) override;
    void ClearColorBuffer(const Math::Color& color) override;
    void ClearDepthBuffer(float depth) override;
    void ClearStencilBuffer(int32_t value) override;
    void ClearBuffers(const Math::Color& color, float depth, int32_t stencil) override;
    void RestoreDepthLater(int32_t x, int32_t y, int32_t width, int32_t height, float depth) override;
    void ReadFrameBuffer(std::vector<uint8_t>& destination) override;

    void SetDisplaySettings(const DisplaySettings& settings) override;
    DisplaySettings GetDisplaySettings() override;
    ReservedQueryResult ReservedQuery() override;
    void ToggleFullScreen() override;
    void EnableVSync(bool enable) override;
    bool IsVSyncEnabled() override;

    // Draws a rectangle of the surface's pixels now, clipped to the viewport's
    // size; the raster queue calls it at presentation.
    void DrawSurfaceNow(const SurfaceBlit& blit);

    bool IsMultitextureAvailable() const { return m_multitexture; }
    int32_t GetTextureUnitCount() const { return m_textureUnitCount; }
    int32_t GetCurrentTextureUnit() const { return m_currentTextureUnit; }
    bool IsSwapControlAvailable() const { return m_swapControl; }
    const std::vector<std::string>& GetGLExtensions() const { return m_glExtensions; }
    const std::vector<std::string>& GetGLUExtensions() const { return m_gluExtensions; }
    const std::vector<std::string>& GetWGLExtensions() const { return m_wglExtensions; }
    size_t GetQueuedRasterCommandCount() const { return m_rasterCommands.size(); }

private:
    void ChoosePixelFormat();
    void CreateContext();
    void WriteOpenGLInformation();
    void FillGLExtensions();
    void FillGLUExtensions();
    void FillWGLExtensions();
    void ReadCapabilities();
    void SetVSync();
    void LoadWorldView();
    // Makes unit current and active when the device has it, else unit 0
    // without touching OpenGL's active unit.
    void SelectTextureUnit(int32_t unit);
    void ExecuteRasterCommands();
    // Whether a draw reading the vertices first..first+count-1 stays inside
    // every enabled array of known length.
    bool VerticesInRange(int64_t first, int64_t count) const;
    // Whether count indices from the first one stay inside the index array
    // and name only vertices the arrays hold.
    bool IndicesInRange(const void* indices, bool sixteenBit, int64_t first, int64_t count,
                        int64_t indexCount) const;
    void DrawCurrent(int32_t first, int32_t count);
    // The area RestoreDepthLater left waiting, put back now; BeforeDraw does
    // so when the coming draw tests depth, BeforeDepthClear unless the clear
    // covers the area.
    void RestoreWaitingDepth();
    void BeforeDraw() {
        if (m_waitingDepth.waiting && m_depthBufferState->test) RestoreWaitingDepth();
    }
    void BeforeDepthClear();

    // Where the frame, drawn at the settings' size, shows in the window's
    // drawing area (Internal_OGLRenderer_Transforms.cpp). Every rectangle
    // given to OpenGL in frame pixels (viewport, scissor) and the read-back
    // go through m_fit; a window of the settings' size maps nothing.
    // UpdateFrameFit follows the window's size and re-places the viewport and
    // scissor when the fit changes.
    void UpdateFrameFit();
    void ApplyViewport();
    void ApplyScissor();
    void AdoptDrawableSize(OS::WindowHandle* window);
    // Paints the parts of the window beside the frame black.
    void ClearBands();
    // Clears the rectangles of the window (all of it when count is 0) to
    // black whatever the clear colour and colour mask; the scissor is left
    // for the caller to place again.
    void ClearToBlack(const OS::FrameRect* rects, int32_t count);

    // Render states, texture units and lights (Internal_OGLRenderer_States.cpp).
    static constexpr int32_t TEXTURE_UNIT_SLOTS = 32;
    static constexpr int32_t LIGHT_SLOTS = 8;
    // The unit choice of the texture-unit states: unit 0 always, unit N only
    // when the device has it, else 0 with OpenGL's active unit left alone.
    void SelectTextureUnitForState(int32_t unit);
    void ApplyTextureUnitState(const TexturingState& state);
    void ApplyLight(int32_t index, const LightParameters& parameters);
    // Empties the texture slots while the context still exists.
    void ReleaseTextures();

    Core::SmartPointer<ITexture> m_textures[TEXTURE_UNIT_SLOTS];
    Core::SmartPointer<Material> m_material{CORE_NEW Material(Math::Color(0.2f, 0.2f, 0.2f, 1.0f),
                                                               Math::Color(0.8f, 0.8f, 0.8f, 1.0f),
                                                               Math::Color(0.0f, 0.0f, 0.0f, 1.0f),
                                                               Math::Color(0.0f, 0.0f, 0.0f, 1.0f), 0.0f)};
    Core::SmartPointer<Light> m_lights[LIGHT_SLOTS];
    Core::SmartPointer<ColorMaskState> m_colorMaskState{CORE_NEW ColorMaskState()};
    Core::SmartPointer<ScissorState> m_scissorState{CORE_NEW ScissorState()};
    Core::SmartPointer<AlphaBlendingState> m_alphaBlendingState{CORE_NEW AlphaBlendingState()};
    Core::SmartPointer<AlphaTestingState> m_alphaTestingState{CORE_NEW AlphaTestingState()};
    Core::SmartPointer<CullingState> m_cullingState{CORE_NEW CullingState()};
    Core::SmartPointer<FogState> m_fogState{CORE_NEW FogState()};
    Core::SmartPointer<FillingState> m_fillingState{CORE_NEW FillingState()};
    Core::SmartPointer<ShadingState> m_shadingState{CORE_NEW ShadingState()};
    Core::SmartPointer<DepthBufferState> m_depthBufferState{CORE_NEW DepthBufferState()};
    Core::SmartPointer<StencilBufferState> m_stencilBufferState{CORE_NEW StencilBufferState()};
    Core::SmartPointer<TriangleOffsetState> m_triangleOffsetState{CORE_NEW TriangleOffsetState()};
    Core::SmartPointer<DitheringState> m_ditheringState{CORE_NEW DitheringState()};
    Core::SmartPointer<PointState> m_pointState{CORE_NEW PointState()};
    Core::SmartPointer<LineState> m_lineState{CORE_NEW LineState()};
    Core::SmartPointer<TextureUnit0State> m_textureUnit0State{CORE_NEW TextureUnit0State()};
    Core::SmartPointer<TextureUnit1State> m_textureUnit1State{CORE_NEW TextureUnit1State()};
    Core::SmartPointer<TextureUnit2State> m_textureUnit2State{CORE_NEW TextureUnit2State()};
    Core::SmartPointer<TextureUnit3State> m_textureUnit3State{CORE_NEW TextureUnit3State()};
    Core::SmartPointer<TextureUnit4State> m_textureUnit4State{CORE_NEW TextureUnit4State()};
    Core::SmartPointer<TextureUnit5State> m_textureUnit5State{CORE_NEW TextureUnit5State()};
    Core::SmartPointer<TextureUnit6State> m_textureUnit6State{CORE_NEW TextureUnit6State()};
    Core::SmartPointer<TextureUnit7State> m_textureUnit7State{CORE_NEW TextureUnit7State()};
    Core::SmartPointer<LightingState> m_lightingState{CORE_NEW LightingState()};
    Core::SmartPointer<NormalizeNormalsState> m_normalizeNormalsState{CORE_NEW NormalizeNormalsState()};

    // The adapter stays alive while the device may still switch the display.
    AdapterHolder m_adapterHolder;

    DisplaySettings m_settings;
    bool m_multitexture;
    int32_t m_textureUnitCount;
    bool m_swapControl;

    Math::Matrix4x4 m_world;
    Math::Matrix4x4 m_view;
    Math::Matrix4x4 m_worldView;
    Math::Matrix4x4 m_projection;
    Math::Matrix4x4 m_textureMatrices[TEXTURE_MATRIX_COUNT];
    ViewportRect m_viewport;
    OS::FrameFit m_fit;
    int32_t m_currentTextureUnit;

    Core::SmartPointer<BufferObject> m_vertexBuffers[STREAM_COUNT];
    Core::SmartPointer<BufferObject> m_indexBuffer;

    const float* m_vertexArray;
    const float* m_colorArray;
    const float* m_secondaryColorArray;
    const float* m_textureCoordinateArray;
    const float* m_normalArray;
    const void* m_indexArray;
    bool m_indices16;
    int32_t m_drawCount;
    int32_t m_rangeFirst;
    int32_t m_rangeLast;
    int32_t m_primitiveKind;
    // Element counts of the arrays above; UNKNOWN_COUNT when not told.
    int32_t m_vertexCount;
    int32_t m_colorCount;
    int32_t m_secondaryColorCount;
    int32_t m_textureCoordinateCount;
    int32_t m_normalCount;
    int32_t m_indexCount;

    Math::Color m_currentColor;
    std::vector<Core::SmartPointer<RasterCommand>> m_rasterCommands;
    struct WaitingDepth {
        bool waiting = false;
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        float depth = 1.0f;
    };
    WaitingDepth m_waitingDepth;
    Math::Vector4D m_textureGenPlane;

    int32_t m_savedWindowX;
    int32_t m_savedWindowY;

    bool m_lineStippleEnabled;
    uint16_t m_lineStipplePattern;
    int32_t m_lineStippleFactor;

    std::vector<std::string> m_glExtensions;
    std::vector<std::string> m_gluExtensions;
    std::vector<std::string> m_wglExtensions;
    Core::SmartPointer<RenderingContext> m_context;
    OpenGLErrorLog m_errorLog;
};

}  // namespace Renderer
