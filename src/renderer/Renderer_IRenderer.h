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

namespace PAL {
class Window;
}

namespace Renderer {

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

// The element count an array setter is told when the caller does not know it;
// draws then trust the caller, as the arrays carry no length of their own.
constexpr int32_t UNKNOWN_COUNT = -1;

class IRenderer : public Core::Object {
public:
    virtual void SetTextureGenPlane(const Math::Vector4D& plane) = 0;

    virtual void SetCurrentColor(const Math::Color& color) = 0;
    virtual Math::Color GetCurrentColor() = 0;

    // Client arrays stay in the caller's memory. The optional count is the
    // number of vertices (or indices) the array holds; with it, a draw that
    // would read past an array draws nothing.
    virtual void SetVertexArray(const float* vertices, int32_t count = UNKNOWN_COUNT) = 0;
    virtual void SetNormalArray(const float* normals, int32_t count = UNKNOWN_COUNT) = 0;
    virtual void SetColorArray(const float* colors, int32_t count = UNKNOWN_COUNT) = 0;
    virtual void SetSecondaryColorArray(const float* colors, int32_t count = UNKNOWN_COUNT) = 0;
    virtual void SetTextureCoordinateArray(int32_t unit, const float* coordinates,
                                           int32_t count = UNKNOWN_COUNT) = 0;
    virtual void SetIndexArray32(const uint32_t* indices, int32_t count = UNKNOWN_COUNT) = 0;
    virtual void SetIndexArray16(const uint16_t* indices, int32_t count = UNKNOWN_COUNT) = 0;

    virtual void SetPrimitiveType(int32_t kind) = 0;
    virtual int32_t GetPrimitiveType() = 0;

    virtual void DrawRange(int32_t first, int32_t last) = 0;
    virtual void Draw(int32_t count) = 0;
    virtual void DrawPrimitives(int32_t kind, int32_t firstVertex, int32_t primitiveCount) = 0;
    virtual void DrawIndexedPrimitives(int32_t kind, int32_t firstIndex, int32_t primitiveCount) = 0;

    virtual void SetVertexBuffer(int32_t stream, Core::SmartPointer<BufferObject> buffer) = 0;
    virtual void SetIndexBuffer(Core::SmartPointer<BufferObject> buffer) = 0;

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
// Exact, whole-name look-up in the current renderer's GL extension list.
bool IsGLExtensionSupported(const char* name);

}  // namespace Renderer
