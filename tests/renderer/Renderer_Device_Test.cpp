// The OpenGL device under Xvfb with Mesa: construction in a window and in full
// screen, clears, draws through client arrays, transforms, presentation and
// the deferred surface copies, all checked by reading pixels back.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "os/OS_Display.h"
#include "os/OS_Window.h"
#include "os/OS_GL.h"
#include "pal/PAL_Window.h"
#include "renderer/Internal_OGLRenderer.h"
#include "renderer/Renderer_AdapterInformation.h"
#include "renderer/Renderer_BufferObject.h"
#include "renderer/Renderer_DepthBufferState.h"
#include "renderer/Renderer_IRenderer.h"
#include "renderer/Renderer_ScissorState.h"
#include "renderer/Renderer_Surface.h"
#include "support/TestSupport_GLDevice.h"

namespace {

using Pixel = std::array<int, 3>;

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 150;

// Maps window pixels to clip space: x 0..width, y 0..height, origin bottom left.
Math::Matrix4x4 PixelProjection(int32_t width, int32_t height) {
    Math::Matrix4x4 m;
    m.m[0] = 2.0f / static_cast<float>(width);
    m.m[5] = 2.0f / static_cast<float>(height);
    m.m[10] = -1.0f;
    m.m[12] = -1.0f;
    m.m[13] = -1.0f;
    return m;
}

Pixel ReadPixel(int x, int y) {
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

constexpr Pixel kBlack{0, 0, 0};
constexpr Pixel kRed{255, 0, 0};
constexpr Pixel kGreen{0, 255, 0};
constexpr Pixel kBlue{0, 0, 255};

// One window, adapter holder and device for the whole suite: a context costs
// more than the tests that use it.
class DeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_device = new TestSupport::GLDevice(kWidth, kHeight);
        s_window = s_device->Window();
    }
    static void TearDownTestSuite() {
        delete s_device;
        s_device = nullptr;
        s_window = nullptr;
    }
    void SetUp() override {
        if (!s_device->Get()) GTEST_SKIP() << "no display (run under xvfb-run)";
        device = static_cast<Renderer::OGLRenderer*>(s_device->Get());
        device->SetViewport({0, 0, kWidth, kHeight, 0.0f, 1.0f});
        device->SetProjectionMatrix(PixelProjection(kWidth, kHeight));
        device->SetViewMatrix(Math::Matrix4x4());
        device->SetWorldMatrix(Math::Matrix4x4());
        device->SetVertexArray(nullptr);
        device->SetColorArray(nullptr);
        device->SetIndexArray32(nullptr);
        device->SetPrimitiveType(4);
        device->SetCurrentColor(Math::Color(1.0f, 1.0f, 1.0f, 1.0f));
        device->ClearBuffers(Math::Color(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    }

    static TestSupport::GLDevice* s_device;
    static PAL::Window* s_window;
    Renderer::OGLRenderer* device = nullptr;
};

TestSupport::GLDevice* DeviceTest::s_device = nullptr;
PAL::Window* DeviceTest::s_window = nullptr;

TEST_F(DeviceTest, StartsFromTheDisplaySettings) {
    Renderer::DisplaySettings settings = device->GetDisplaySettings();
    EXPECT_EQ(settings.width, kWidth);
    EXPECT_EQ(settings.height, kHeight);
    EXPECT_EQ(settings.window, s_window);
    EXPECT_FALSE(settings.fullScreen);
    EXPECT_EQ(Renderer::GetRenderer().Get(), device);
    EXPECT_NE(OS::GetCurrentGLContext(), nullptr);

    Renderer::ReservedQueryResult reserved = device->ReservedQuery();
    EXPECT_FALSE(reserved.first);
    EXPECT_EQ(reserved.second, 1);
    EXPECT_FALSE(reserved.third);

    // Mesa lists multitexture; a prefix of a name is not the name.
    EXPECT_TRUE(Renderer::IsGLExtensionSupported("GL_ARB_multitexture"));
    EXPECT_FALSE(Renderer::IsGLExtensionSupported("GL_ARB_multitex"));
    EXPECT_TRUE(device->IsMultitextureAvailable());
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    EXPECT_EQ(device->GetTextureUnitCount(), units);
    EXPECT_FALSE(device->GetGLUExtensions().empty());

    // The stored settings change nothing else.
    Renderer::DisplaySettings other = settings;
    other.width = 640;
    other.fullScreen = true;
    device->SetDisplaySettings(other);
    EXPECT_EQ(device->GetDisplaySettings().width, 640);
    EXPECT_FALSE(OS::IsFullScreen(Renderer::GetNativeWindow(s_window)));
    device->SetDisplaySettings(settings);
}

TEST_F(DeviceTest, ClearsAndReadsTheFrameBack) {
    device->ClearColorBuffer(Math::Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(ReadPixel(0, 0), kGreen);
    EXPECT_EQ(ReadPixel(kWidth - 1, kHeight - 1), kGreen);

    device->ClearBuffers(Math::Color(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    std::vector<uint8_t> frame;
    device->ReadFrameBuffer(frame);
    // 200 * 3 is a multiple of the default pack alignment of 4.
    ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth * kHeight * 3));
    for (size_t i : {size_t{0}, frame.size() / 2 / 3 * 3, frame.size() - 3}) {
        EXPECT_NEAR(frame[i], 51, 1);
        EXPECT_NEAR(frame[i + 1], 102, 1);
        EXPECT_NEAR(frame[i + 2], 153, 1);
    }

    // Clears honour the scissor test: only the scissored part changes.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 10);
    device->ClearColorBuffer(Math::Color(1.0f, 0.0f, 0.0f, 1.0f));
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(ReadPixel(5, 5), kRed);
    EXPECT_EQ(ReadPixel(20, 20)[0], 51);

    // Depth and stencil clears reach their buffers.
    device->ClearDepthBuffer(0.25f);
    device->ClearStencilBuffer(7);
    GLfloat depth = 0.0f;
    GLint stencil = 0;
    glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glReadPixels(3, 3, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    EXPECT_NEAR(depth, 0.25f, 1e-4);
    EXPECT_EQ(stencil, 7);
}

TEST_F(DeviceTest, DrawsColouredPrimitivesThroughClientArrays) {
    // A red triangle over the lower-left corner, a blue quad as a strip on
    // the right.
    const float triangle[] = {10, 10, 0, 90, 10, 0, 10, 90, 0};
    const float red[] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    device->SetVertexArray(triangle, 3);
    device->SetColorArray(red, 3);
    device->SetPrimitiveType(4);
    device->Draw(3);
    EXPECT_EQ(ReadPixel(20, 20), kRed);
    EXPECT_EQ(ReadPixel(80, 80), kBlack);  // beyond the hypotenuse

    const float quad[] = {120, 10, 0, 190, 10, 0, 120, 60, 0, 190, 60, 0};
    const float blue[] = {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1};
    device->SetVertexArray(quad, 4);
    device->SetColorArray(blue, 4);
    device->DrawPrimitives(5, 0, 2);
    EXPECT_EQ(ReadPixel(150, 30), kBlue);
    EXPECT_EQ(ReadPixel(150, 70), kBlack);
    EXPECT_EQ(device->GetPrimitiveType(), 4);  // DrawPrimitives leaves the kind alone

    // Without a colour array the current colour draws.
    device->SetColorArray(nullptr);
    device->SetCurrentColor(Math::Color(0.0f, 1.0f, 0.0f, 1.0f));
    const float top[] = {10, 120, 0, 60, 120, 0, 10, 145, 0};
    device->SetVertexArray(top, 3);
    device->Draw(3);
    EXPECT_EQ(ReadPixel(15, 125), kGreen);
    EXPECT_EQ(device->GetCurrentColor(), Math::Color(0.0f, 1.0f, 0.0f, 1.0f));

    // A filled rectangle with the current colour.
    device->DrawRectangle(100.0f, 100.0f, 110.0f, 110.0f);
    EXPECT_EQ(ReadPixel(105, 105), kGreen);
    EXPECT_EQ(ReadPixel(111, 105), kBlack);
}

TEST_F(DeviceTest, PointsLinesStripsAndFans) {
    device->SetCurrentColor(Math::Color(1.0f, 1.0f, 1.0f, 1.0f));
    const Pixel white{255, 255, 255};

    // Points at pixel centres.
    const float points[] = {5.5f, 5.5f, 0, 11.5f, 5.5f, 0};
    device->SetVertexArray(points, 2);
    device->SetPrimitiveType(0);
    device->Draw(2);
    EXPECT_EQ(ReadPixel(5, 5), white);
    EXPECT_EQ(ReadPixel(11, 5), white);
    EXPECT_EQ(ReadPixel(8, 5), kBlack);

    // A line strip of 4 primitives uses 5 vertices: the last segment only
    // exists when the fifth vertex is read.
    const float strip[] = {20.5f, 20.5f, 0, 40.5f, 20.5f, 0, 40.5f, 40.5f, 0, 20.5f, 40.5f, 0, 20.5f, 30.5f, 0};
    device->SetVertexArray(strip, 5);
    device->DrawPrimitives(2, 0, 4);
    EXPECT_EQ(ReadPixel(30, 20), white);
    EXPECT_EQ(ReadPixel(40, 30), white);
    EXPECT_EQ(ReadPixel(20, 35), white);
    EXPECT_EQ(ReadPixel(30, 30), kBlack);

    // A fan of 3 primitives uses 5 vertices.
    const float fan[] = {100, 100, 0, 140, 100, 0, 140, 140, 0, 100, 140, 0, 60, 140, 0};
    device->SetVertexArray(fan, 5);
    device->DrawPrimitives(6, 0, 3);
    EXPECT_EQ(ReadPixel(130, 105), white);
    EXPECT_EQ(ReadPixel(95, 135), white);  // in the third triangle only

    // Separate lines use two vertices each.
    const float lines[] = {150.5f, 10.5f, 0, 190.5f, 10.5f, 0, 150.5f, 15.5f, 0, 190.5f, 15.5f, 0};
    device->SetVertexArray(lines, 4);
    device->SetPrimitiveType(1);
    device->Draw(4);
    EXPECT_EQ(ReadPixel(170, 10), white);
    EXPECT_EQ(ReadPixel(170, 15), white);
    EXPECT_EQ(ReadPixel(170, 12), kBlack);
}

TEST_F(DeviceTest, RangesStartWhereTheKindSays) {
    // Four quads side by side, as indexed triangles (6 indices each).
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    for (int q = 0; q < 4; ++q) {
        float x0 = 10.0f + 45.0f * static_cast<float>(q), x1 = x0 + 40.0f;
        uint16_t base = static_cast<uint16_t>(vertices.size() / 3);
        for (float v : {x0, 10.0f, 0.0f, x1, 10.0f, 0.0f, x1, 50.0f, 0.0f, x0, 50.0f, 0.0f}) vertices.push_back(v);
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<uint16_t>(base + i));
    }
    device->SetVertexArray(vertices.data(), 16);
    device->SetIndexArray16(indices.data(), static_cast<int32_t>(indices.size()));
    device->SetPrimitiveType(4);
    // Triangles: indices 6..11, the second quad only.
    device->DrawRange(6, 11);
    EXPECT_EQ(ReadPixel(30, 30), kBlack);
    EXPECT_EQ(ReadPixel(75, 30)[0], 255);
    EXPECT_EQ(ReadPixel(120, 30), kBlack);

    // Lines: a range of six always starts at the first index.
    device->ClearColorBuffer(Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
    const float lineVertices[] = {10.5f, 100.5f, 0, 50.5f, 100.5f, 0, 60.5f, 100.5f, 0, 100.5f, 100.5f, 0,
                                  110.5f, 100.5f, 0, 150.5f, 100.5f, 0, 160.5f, 100.5f, 0, 190.5f, 100.5f, 0};
    const uint32_t lineIndices[] = {0, 1, 2, 3, 4, 5, 6, 7};
    device->SetVertexArray(lineVertices, 8);
    device->SetIndexArray32(lineIndices, 8);
    device->SetPrimitiveType(1);
    device->DrawRange(2, 7);  // six indices: segments 0-1, 2-3, 4-5
    EXPECT_EQ(ReadPixel(30, 100)[0], 255);
    EXPECT_EQ(ReadPixel(130, 100)[0], 255);
    EXPECT_EQ(ReadPixel(175, 100), kBlack);
}

TEST_F(DeviceTest, DrawsThatWouldReadPastTheirArraysDrawNothing) {
    const float triangle[] = {10, 10, 0, 90, 10, 0, 10, 90, 0};
    const float red[] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    device->SetCurrentColor(Math::Color(1.0f, 0.0f, 0.0f, 1.0f));

    // No vertex array, count 0, kind 3 and unknown kinds: nothing.
    device->Draw(3);
    device->DrawPrimitives(4, 0, 1);
    device->SetVertexArray(triangle, 3);
    device->Draw(0);
    for (int32_t kind : {3, 7, -1, 1000}) {
        device->SetPrimitiveType(kind);
        device->Draw(3);
        device->DrawPrimitives(kind, 0, 1);
    }
    device->SetPrimitiveType(4);
    EXPECT_EQ(ReadPixel(20, 20), kBlack);

    // Too many vertices for the arrays, a negative start, a huge count.
    device->SetColorArray(red, 3);
    device->Draw(300);
    device->DrawRange(-3, 2);
    device->DrawPrimitives(4, 1, 1);
    device->DrawPrimitives(4, 0, 1 << 30);
    EXPECT_EQ(ReadPixel(20, 20), kBlack);

    // A colour array shorter than the vertex array stops the draw as well.
    device->SetColorArray(red, 2);
    device->Draw(3);
    EXPECT_EQ(ReadPixel(20, 20), kBlack);
    device->SetColorArray(red, 3);

    // Indices naming vertices the arrays do not hold, or more indices than given.
    const uint32_t outside[] = {0, 1, 3000000};
    device->SetIndexArray32(outside, 3);
    device->Draw(3);
    const uint16_t fine[] = {0, 1, 2};
    device->SetIndexArray16(fine, 3);
    device->Draw(6);
    device->DrawRange(0, 5);
    EXPECT_EQ(ReadPixel(20, 20), kBlack);

    // An indexed draw from a buffer with no buffer bound.
    device->SetIndexBuffer(nullptr);
    device->DrawIndexedPrimitives(4, 0, 1);
    EXPECT_EQ(ReadPixel(20, 20), kBlack);

    // And the same arrays, in range, do draw.
    device->Draw(3);
    EXPECT_EQ(ReadPixel(20, 20), kRed);
}

// Records what the device asks of a bound buffer.
class RecordingBuffer : public Renderer::BufferObject {
public:
    RecordingBuffer(std::vector<int>& log, int id, const void* data, bool wide, int32_t count)
        : m_log(log), m_id(id), m_data(data), m_wide(wide), m_count(count) {}
    void Activate() override { m_log.push_back(m_id); }
    void Deactivate() override { m_log.push_back(-m_id); }
    bool Uses32BitIndices() const override { return m_wide; }
    const void* GetDataAddress() const override { return m_data; }
    int32_t GetIndexCount() const override { return m_count; }

private:
    std::vector<int>& m_log;
    int m_id;
    const void* m_data;
    bool m_wide;
    int32_t m_count;
};

TEST_F(DeviceTest, BufferSlotsAndIndexedBufferDraws) {
    std::vector<int> log;
    const uint16_t indices[] = {9, 9, 9, 0, 1, 2};
    Core::SmartPointer<Renderer::BufferObject> a(new RecordingBuffer(log, 1, indices, false, 6));
    Core::SmartPointer<Renderer::BufferObject> b(new RecordingBuffer(log, 2, indices, false, 6));
    device->SetVertexBuffer(3, a);
    device->SetVertexBuffer(3, b);
    device->SetVertexBuffer(3, b);  // the same buffer is deactivated and activated again
    device->SetVertexBuffer(3, nullptr);
    device->SetVertexBuffer(16, a);  // no such stream
    device->SetVertexBuffer(-1, a);
    EXPECT_EQ(log, (std::vector<int>{1, -1, 2, -2, 2, -2}));
    EXPECT_EQ(a->GetReferenceCount(), 1);
    EXPECT_EQ(b->GetReferenceCount(), 1);

    const float triangle[] = {10, 10, 0, 90, 10, 0, 10, 90, 0};
    device->SetVertexArray(triangle, 3);
    device->SetCurrentColor(Math::Color(0.0f, 0.0f, 1.0f, 1.0f));
    device->SetIndexBuffer(a);
    device->DrawIndexedPrimitives(4, 0, 1);  // indices 9, 9, 9: outside the vertices
    EXPECT_EQ(ReadPixel(20, 20), kBlack);
    device->DrawIndexedPrimitives(4, 4, 1);  // would read past the six indices
    EXPECT_EQ(ReadPixel(20, 20), kBlack);
    device->DrawIndexedPrimitives(4, 3, 1);
    EXPECT_EQ(ReadPixel(20, 20), kBlue);
    device->SetIndexBuffer(nullptr);
}

TEST_F(DeviceTest, MatricesAndProjections) {
    Math::Matrix4x4 rotation = Math::Matrix4x4::RotationZ(90.0f);
    Math::Matrix4x4 translation = Math::Matrix4x4::Translation(5.0f, 6.0f, 7.0f);
    device->SetWorldMatrix(rotation);
    device->SetViewMatrix(translation);
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    Math::Matrix4x4 expected = translation * rotation;
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(modelView[i], expected.m[i]) << i;
    // Setting the world again keeps the view on the left.
    Math::Matrix4x4 scaling = Math::Matrix4x4::Scaling(2.0f, 3.0f, 4.0f);
    device->SetWorldMatrix(scaling);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    expected = translation * scaling;
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(modelView[i], expected.m[i]) << i;
    EXPECT_EQ(device->GetWorldMatrix(), scaling);
    EXPECT_EQ(device->GetViewMatrix(), translation);

    GLfloat projection[16];
    device->SetProjectionMatrix(rotation);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(projection[i], rotation.m[i]) << i;
    EXPECT_EQ(device->GetProjectionMatrix(), rotation);

    // Texture matrix of unit 2: stored, loaded on that unit, which becomes current.
    device->SetTextureMatrix(2, translation);
    EXPECT_EQ(device->GetTextureMatrix(2), translation);
    EXPECT_EQ(device->GetCurrentTextureUnit(), 2);
    GLfloat texture[16];
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    EXPECT_FLOAT_EQ(texture[12], 5.0f);
    device->SetTextureMatrix(0, Math::Matrix4x4());
    EXPECT_EQ(device->GetCurrentTextureUnit(), 0);
    device->SetTextureMatrix(8, translation);  // no such slot: nothing stored
    EXPECT_EQ(device->GetTextureMatrix(8), Math::Matrix4x4());

    // World to window and back with identity transforms.
    device->SetWorldMatrix(Math::Matrix4x4());
    device->SetViewMatrix(Math::Matrix4x4());
    device->SetProjectionMatrix(Math::Matrix4x4());
    device->SetViewport({0, 0, 800, 600, 0.0f, 1.0f});
    Math::Vector3D screen;
    ASSERT_TRUE(device->WorldToScreen(screen, Math::Vector3D(0.0f, 0.0f, 0.0f)));
    EXPECT_FLOAT_EQ(screen.x, 400.0f);
    EXPECT_FLOAT_EQ(screen.y, 300.0f);
    EXPECT_FLOAT_EQ(screen.z, 0.5f);
    Math::Vector3D world(9.0f, 9.0f, 9.0f);
    ASSERT_TRUE(device->ScreenToWorld(world, Math::Vector3D(400.0f, 300.0f, 0.5f)));
    EXPECT_NEAR(world.x, 0.0f, 1e-6);
    EXPECT_NEAR(world.y, 0.0f, 1e-6);
    EXPECT_NEAR(world.z, 0.0f, 1e-6);
    // A singular projection cannot be undone: false, the output untouched.
    Math::Matrix4x4 singular;
    singular.m[0] = 0.0f;
    device->SetProjectionMatrix(singular);
    world = Math::Vector3D(9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(device->ScreenToWorld(world, Math::Vector3D(400.0f, 300.0f, 0.5f)));
    EXPECT_EQ(world, Math::Vector3D(9.0f, 9.0f, 9.0f));

    // The viewport getter asks OpenGL, not the stored record.
    device->SetViewport({10, 20, 30, 40, 0.25f, 0.75f});
    Renderer::ViewportRect v = device->GetViewport();
    EXPECT_EQ(v.x, 10);
    EXPECT_EQ(v.height, 40);
    EXPECT_FLOAT_EQ(v.nearDepth, 0.25f);
    EXPECT_FLOAT_EQ(v.farDepth, 0.75f);
    glViewport(1, 2, 3, 4);
    v = device->GetViewport();
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.width, 3);
}

TEST_F(DeviceTest, LineStipple) {
    EXPECT_FALSE(device->IsLineStippleEnabled());
    EXPECT_EQ(device->GetLineStipplePattern(), 0xAAAA);
    EXPECT_EQ(device->GetLineStippleFactor(), 1);
    device->EnableLineStipple(true);
    EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
    device->SetLineStipplePattern(0x00FF);
    device->SetLineStippleFactor(3);
    GLint pattern = 0, factor = 0;
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
    glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &factor);
    EXPECT_EQ(pattern, 0x00FF);
    EXPECT_EQ(factor, 3);
    device->EnableLineStipple(false);
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
    device->SetLineStipplePattern(0xAAAA);
    device->SetLineStippleFactor(1);
}

// A surface whose pixel at column x, row y is (x, y, 200, 255).
Core::SmartPointer<Renderer::Surface> CodedSurface(int32_t width, int32_t height) {
    Core::SmartPointer<Renderer::Surface> surface(new Renderer::Surface(width, height, 0));
    uint8_t* p = surface->GetPixels();
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x, p += 4) {
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 200;
            p[3] = 255;
        }
    }
    return surface;
}

TEST_F(DeviceTest, SurfaceCopiesAreClippedToTheViewport) {
    auto surface = CodedSurface(100, 50);
    // 100 x 50 at (-30, 10): 70 x 50 land at (0, 10), from 30 pixels into each row.
    device->DrawSurfaceNow({surface, -30, 10, 0, 0, 100, 50, false, false});
    EXPECT_EQ(ReadPixel(0, 10), (Pixel{30, 0, 200}));
    EXPECT_EQ(ReadPixel(69, 59), (Pixel{99, 49, 200}));
    EXPECT_EQ(ReadPixel(70, 10), kBlack);
    EXPECT_EQ(ReadPixel(0, 9), kBlack);

    // Mirrored: the raster position is the right edge (x = 70) and the source
    // columns still visible are the ones the mirror puts on screen, 69 down to 0.
    device->ClearColorBuffer(Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
    device->DrawSurfaceNow({surface, -30, 10, 0, 0, 100, 50, true, false});
    EXPECT_EQ(ReadPixel(0, 10), (Pixel{69, 0, 200}));
    EXPECT_EQ(ReadPixel(69, 10), (Pixel{0, 0, 200}));
    EXPECT_EQ(ReadPixel(70, 10), kBlack);

    // Clipped at the top and right of the viewport, with a source offset.
    device->ClearColorBuffer(Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
    device->DrawSurfaceNow({surface, kWidth - 10, kHeight - 5, 20, 10, 40, 30, false, false});
    EXPECT_EQ(ReadPixel(kWidth - 10, kHeight - 5), (Pixel{20, 10, 200}));
    EXPECT_EQ(ReadPixel(kWidth - 1, kHeight - 1), (Pixel{29, 14, 200}));

    // A source rectangle reaching past the surface is cut to it; one fully
    // outside draws nothing; a null surface draws nothing.
    device->ClearColorBuffer(Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
    device->DrawSurfaceNow({surface, 0, 0, 90, 40, 500, 500, false, false});
    EXPECT_EQ(ReadPixel(9, 9), (Pixel{99, 49, 200}));
    EXPECT_EQ(ReadPixel(10, 0), kBlack);
    EXPECT_EQ(ReadPixel(0, 10), kBlack);
    device->DrawSurfaceNow({surface, 50, 50, 100, 0, 10, 10, false, false});
    device->DrawSurfaceNow({surface, 50, 50, -20, -20, 10, 10, false, false});
    device->DrawSurfaceNow({nullptr, 50, 50, 0, 0, 10, 10, false, false});
    EXPECT_EQ(ReadPixel(55, 55), kBlack);

    // The unpack state and the zoom are left as they were.
    GLint rowLength = -1;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    EXPECT_EQ(rowLength, 0);
    GLfloat zoom = 0.0f;
    glGetFloatv(GL_ZOOM_X, &zoom);
    EXPECT_FLOAT_EQ(zoom, 1.0f);
}

// Depth written for a caller's own use goes back to the asked value over the
// area only when something would see it: a draw that tests depth, or a depth
// clear that leaves part of the area alone. Depth 0.25 stands for what the
// caller wrote; the left half (x < 100) is put back to 1.
TEST_F(DeviceTest, DepthPutBackWaitsForADrawThatTestsDepth) {
    auto depthAt = [](int x, int y) {
        GLfloat depth = -1.0f;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    };
    auto state = [](bool test, bool write) {
        Renderer::DepthBufferState s;
        s.compareFunction = 7;  // always
        s.test = test;
        s.write = write;
        return s;
    };
    const float corner[] = {150, 140, 0, 151, 140, 0, 150, 141, 0};
    auto drawSpeck = [&](bool testsDepth) {
        device->SetDepthBufferState(state(testsDepth, false));
        device->SetVertexArray(corner, 3);
        device->Draw(3);
        device->SetVertexArray(nullptr);
    };
    auto scissor = [&](bool enabled, int32_t x, int32_t y, int32_t w, int32_t h) {
        Renderer::ScissorState s;
        s.x = x;
        s.y = y;
        s.width = w;
        s.height = h;
        s.enabled = enabled;
        device->SetScissorState(s);
    };
    enum class Then { UntestedDraw, TestedDraw, FullClear, ClearWithoutWrites, ScissoredClear, SecondRequest };
    struct Case {
        const char* name;
        Then then;
        float left;   // depth at (50, 50) afterwards
        float right;  // depth at (150, 50)
        float corner;  // depth at (5, 5)
    };
    const Case cases[] = {
        {"a draw without the depth test leaves it waiting", Then::UntestedDraw, 0.25f, 0.25f, 0.25f},
        {"a draw that tests depth puts the area back first", Then::TestedDraw, 1.0f, 0.25f, 1.0f},
        {"a clear over the whole area makes it unneeded", Then::FullClear, 0.5f, 0.5f, 0.5f},
        {"a clear with depth writes off clears nothing", Then::ClearWithoutWrites, 1.0f, 0.25f, 1.0f},
        {"a clear over part of the area puts it back first", Then::ScissoredClear, 1.0f, 0.25f, 0.5f},
        {"a second request puts the first back", Then::SecondRequest, 1.0f, 0.25f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scissor(false, 0, 0, kWidth, kHeight);
        device->SetDepthBufferState(state(false, true));
        device->ClearDepthBuffer(0.25f);
        device->RestoreDepthLater(0, 0, 100, kHeight, 1.0f);
        EXPECT_FLOAT_EQ(depthAt(50, 50), 0.25f);  // nothing happens yet
        switch (c.then) {
            case Then::UntestedDraw:
                drawSpeck(false);
                break;
            case Then::TestedDraw:
                drawSpeck(true);
                break;
            case Then::FullClear:
                device->ClearDepthBuffer(0.5f);
                drawSpeck(true);
                break;
            case Then::ClearWithoutWrites:
                device->SetDepthBufferState(state(false, false));
                device->ClearDepthBuffer(0.5f);
                break;
            case Then::ScissoredClear:
                scissor(true, 0, 0, 10, 10);
                device->ClearDepthBuffer(0.5f);
                scissor(false, 0, 0, kWidth, kHeight);
                break;
            case Then::SecondRequest:
                device->RestoreDepthLater(100, 0, 100, kHeight, 0.75f);
                break;
        }
        EXPECT_NEAR(depthAt(50, 50), c.left, 1e-4);
        EXPECT_NEAR(depthAt(150, 50), c.right, 1e-4);
        EXPECT_NEAR(depthAt(5, 5), c.corner, 1e-4);
        // The states the put-back borrowed are the caller's again.
        Renderer::ScissorState s;
        device->GetScissorState(s);
        EXPECT_FALSE(s.enabled);
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
        // Whatever is still waiting is dropped by a clear of everything.
        device->SetDepthBufferState(state(false, true));
        device->ClearDepthBuffer(1.0f);
    }
    device->SetDepthBufferState(Renderer::DepthBufferState());
}

TEST_F(DeviceTest, PresentRunsQueuedCopiesInOrderThenSwaps) {
    auto first = CodedSurface(20, 20);
    auto second = CodedSurface(20, 20);
    second->GetPixels()[0] = 250;  // pixel (0, 0) of the second differs
    device->DrawSurface({first, 5, 5, 0, 0, 20, 20, false, false});
    device->DrawSurface({second, 5, 5, 0, 0, 10, 10, false, false});
    EXPECT_EQ(device->GetQueuedRasterCommandCount(), 2u);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_EQ(ReadPixel(5, 5), kBlack);  // nothing is drawn before presentation

    Renderer::DepthBufferState before;
    device->GetDepthBufferState(before);
    glMatrixMode(GL_TEXTURE);
    device->Present();
    EXPECT_EQ(device->GetQueuedRasterCommandCount(), 0u);
    EXPECT_EQ(first->GetReferenceCount(), 1);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    // The depth record is as it was and OpenGL follows it; the projection is
    // the device's again.
    Renderer::DepthBufferState depth;
    device->GetDepthBufferState(depth);
    EXPECT_EQ(depth.compareFunction, before.compareFunction);
    EXPECT_EQ(depth.test, before.test);
    EXPECT_EQ(depth.write, before.write);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, before.test);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites == GL_TRUE, before.write);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / kWidth);

    // What was presented is what the window shows: the second copy over the first.
    std::vector<uint8_t> shown;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(OS::CaptureWindow(Renderer::GetNativeWindow(s_window), shown, w, h));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    auto shownAt = [&](int x, int y) {  // window pixels, origin bottom left
        const uint8_t* p = &shown[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
        return Pixel{p[0], p[1], p[2]};
    };
    EXPECT_EQ(shownAt(5, 5), (Pixel{250, 0, 200}));
    EXPECT_EQ(shownAt(24, 24), (Pixel{19, 19, 200}));
    EXPECT_EQ(shownAt(30, 30), kBlack);

    // A presentation without queued copies leaves the matrix mode alone.
    glMatrixMode(GL_TEXTURE);
    device->Present();
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_TEXTURE);
}

TEST_F(DeviceTest, PresentShowsTheFrame) {
    device->ClearColorBuffer(Math::Color(0.0f, 0.0f, 1.0f, 1.0f));
    const float triangle[] = {10, 10, 0, 90, 10, 0, 10, 90, 0};
    device->SetVertexArray(triangle, 3);
    device->SetCurrentColor(Math::Color(1.0f, 0.0f, 0.0f, 1.0f));
    device->Draw(3);
    glMatrixMode(GL_TEXTURE);
    device->Present();
    // Nothing was queued: the matrix mode stays as it was.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_TEXTURE);

    std::vector<uint8_t> shown;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(OS::CaptureWindow(Renderer::GetNativeWindow(s_window), shown, w, h));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    auto shownAt = [&](int x, int y) {  // window pixels, origin bottom left
        const uint8_t* p = &shown[(static_cast<size_t>(h - 1 - y) * w + x) * 3];
        return Pixel{p[0], p[1], p[2]};
    };
    EXPECT_EQ(shownAt(20, 20), kRed);
    EXPECT_EQ(shownAt(150, 100), kBlue);
}

}  // namespace
