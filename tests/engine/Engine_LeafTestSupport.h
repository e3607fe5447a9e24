#pragma once
// A scene for the drawing leaves (sprites, texts, particle systems, circles
// and lines): a scene graph on the shared test device, a camera that shows the
// plane z = 0 at one unit per pixel with the origin at the window's centre
// (as screen-space entries are drawn), and helpers to place leaves, render a
// frame and look at its pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine_Camera.h"
#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"
#include "engine/Engine_Viewport.h"
#include "os/OS_Image.h"
#include "support/TestSupport_FixtureFiles.h"
#include "support/TestSupport_GLDevice.h"
#include "support/TestSupport_TempFolder.h"

namespace LeafTest {

using Core::SmartPointer;
using TestSupport::FrameBuffer;
using TestSupport::Pixel;

struct Rgb {
    uint8_t r, g, b;
    Pixel ToPixel() const { return {r, g, b}; }
};

// Writes a PNG whose pixels come from colourAt(x, y), y counted from the top
// as files store it.
template <class F>
inline void WritePicture(const std::string& path, int32_t width, int32_t height, F colourAt) {
    OS::Image image;
    image.width = width;
    image.height = height;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const std::array<uint8_t, 4> c = colourAt(x, y);
            image.pixels.insert(image.pixels.end(), c.begin(), c.end());
        }
    ASSERT_TRUE(OS::WriteImageFile(path, image, OS::ImageFileKind::PNG)) << path;
}

// The test font: 16-pixel cells on a 256 x 256 page, lines 19 apart.
constexpr int32_t CellSize = 16;
constexpr int32_t LineHeight = 19;
constexpr int32_t Page = 256;

// Glyph records for the 96 characters: A and B advance 10 with spacing 2 and
// offset 0.4 (the layout case), C fills its whole cell and advances 16, D
// fills the left half of its cell and advances 16; the space advances 8.
inline std::vector<TestSupport::GlyphRecord> Glyphs() {
    std::vector<TestSupport::GlyphRecord> glyphs(96);
    for (int i = 0; i < 96; ++i) glyphs[i] = {static_cast<uint16_t>(32 + i), 8, 8, 16, 0, 0, 0.0f, 0, 0};
    glyphs[0] = {32, 0, 8, 0, 0, 0, 0.0f, 0, 0};
    glyphs['A' - 32] = {'A', 10, 10, 16, 0, 0, 0.4f, 2, 0};
    glyphs['B' - 32] = {'B', 10, 10, 16, 0, 0, 0.4f, 2, 0};
    glyphs['C' - 32] = {'C', 16, 16, 16, 0, 0, 0.0f, 0, 0};
    glyphs['D' - 32] = {'D', 8, 16, 16, 0, 0, 0.0f, 0, 0};
    return glyphs;
}

// Writes path + ".png" and path + ".fbf": glyph cells counted from the
// page's top-left, 10 to a row; only C's cell and the left half of D's are lit.
inline void WriteFont(const std::string& path) {
    // Metrics: baseline 0, cell size, glyph top = cell size, line height.
    const int32_t metrics[8] = {0, 0, 0, CellSize, 0, CellSize, LineHeight, 0};
    TestSupport::WriteBytes(path + ".fbf", TestSupport::GlyphFile(u"test", metrics, Glyphs()));
    WritePicture(path + ".png", Page, Page, [](int32_t x, int32_t y) -> std::array<uint8_t, 4> {
        const int32_t cell = (y / CellSize) * 10 + x / CellSize;
        const bool lit = x < 10 * CellSize && ((cell == 'C' - 32) || (cell == 'D' - 32 && x % CellSize < 8));
        return lit ? std::array<uint8_t, 4>{255, 255, 255, 255} : std::array<uint8_t, 4>{0, 0, 0, 0};
    });
}

class LeafScene : public ::testing::Test {
protected:
    static constexpr int32_t W = TestSupport::SHARED_WIDTH;
    static constexpr int32_t H = TestSupport::SHARED_HEIGHT;
    const Pixel Background{0, 0, 0};

    void SetUp() override {
        renderer = TestSupport::SharedDevice();
        if (!renderer) GTEST_SKIP() << "no display (run under xvfb-run)";
        renderer->SetViewport({0, 0, W, H, 0.0f, 1.0f});
        renderer->SetViewMatrix(Math::Matrix4x4());
        renderer->SetProjectionMatrix(Math::Matrix4x4());

        root = SmartPointer<Engine::SceneGraph>(CORE_NEW Engine::SceneGraph(renderer));
        SmartPointer<Engine::TransformationGroup> eye(CORE_NEW Engine::TransformationGroup());
        const float distance = static_cast<float>(static_cast<double>(H) / (2.0 * std::tan(M_PI / 8.0)));
        eye->SetLocalMatrix(Math::Matrix4x4::Translation(0.0f, 0.0f, distance));
        camera = SmartPointer<Engine::Camera>(CORE_NEW Engine::Camera(45.0f, 1.0f, 10000.0f));
        eye->AddChild(camera);
        root->AddChild(eye);
        viewport = SmartPointer<Engine::Viewport>(CORE_NEW Engine::Viewport(0, 0, W, H, 0));
        viewport->SetClearColor(Math::Color(0, 0, 0, 1));
    }

    // A transformation group at (x, y, z) under the root, holding the node.
    SmartPointer<Engine::TransformationGroup> Place(const SmartPointer<Engine::Node>& node, float x, float y,
                                                    float z = 0.0f) {
        SmartPointer<Engine::TransformationGroup> holder(CORE_NEW Engine::TransformationGroup());
        holder->SetLocalMatrix(Math::Matrix4x4::Translation(x, y, z));
        holder->AddChild(node);
        root->AddChild(holder);
        return holder;
    }

    // The framework's frame: update the tree, then one viewport pass.
    void RenderFrame(float dt = 0.0f) {
        root->UpdateScene(dt);
        root->SetRenderPassCount(1);
        root->SetRenderPassIndex(0);
        root->Render(camera, viewport);
    }

    // Window pixel of the scene point (x, y) at z = 0: origin at the centre.
    static int32_t Px(float x) { return W / 2 + static_cast<int32_t>(std::floor(x)); }
    static int32_t Py(float y) { return H / 2 + static_cast<int32_t>(std::floor(y)); }

    // Whether the pixel at scene point (x, y) is near the colour.
    ::testing::AssertionResult PixelIs(const FrameBuffer& frame, float x, float y, const Pixel& expected,
                                       int tolerance = 6) {
        const Pixel p = frame.At(Px(x), Py(y));
        if (TestSupport::Near(p, expected, tolerance)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "scene (" << x << ", " << y << ") = window (" << Px(x) << ", "
                                             << Py(y) << "): " << TestSupport::ToString(p) << ", expected "
                                             << TestSupport::ToString(expected);
    }

    // Whether a pixel shows the colour at some strength: smoothed lines
    // spread a line over two pixels at partial coverage.
    static bool ShowsColour(const Pixel& p, const Pixel& colour) {
        double dot = 0.0, norm = 0.0;
        for (int i = 0; i < 3; ++i) {
            dot += p[i] * colour[i];
            norm += colour[i] * colour[i];
        }
        const double k = norm > 0.0 ? dot / norm : 0.0;
        if (k < 0.35) return false;
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - k * colour[i]) > 12.0) return false;
        return true;
    }

    // Whether any pixel within one pixel of scene point (x, y) shows the
    // colour: thin lines may land on either neighbour.
    ::testing::AssertionResult LineNear(const FrameBuffer& frame, float x, float y, const Pixel& expected) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (ShowsColour(frame.At(Px(x) + dx, Py(y) + dy), expected)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no " << TestSupport::ToString(expected) << " around scene (" << x
                                             << ", " << y << "): centre " << TestSupport::ToString(frame.At(Px(x), Py(y)));
    }

    Renderer::IRenderer* renderer = nullptr;
    SmartPointer<Engine::SceneGraph> root;
    SmartPointer<Engine::Camera> camera;
    SmartPointer<Engine::Viewport> viewport;
    TestSupport::TempFolder folder;
};

}  // namespace LeafTest
