#pragma once
// A GUI root on the shared OpenGL device under Xvfb, with a render queue for
// the overlay pass and pixel reads of what it drew, and pictures written for
// the tests.

#include <functional>
#include <string>

#include "GuiTestSupport.h"
#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_FontCache.h"
#include "engine/Engine_RenderQueue.h"
#include "gui/Gui_Graphics.h"
#include "os/OS_Image.h"
#include "renderer/Renderer_IRenderer.h"
#include "support/TestSupport_GLDevice.h"
#include "support/TestSupport_TempFolder.h"

namespace GuiTest {

using TestSupport::FrameBuffer;
using TestSupport::Pixel;

// A picture of that size whose pixel at (column, row from the top) is
// colour(column, row), opaque, written as PNG; returns its path.
inline std::string WritePicture(const std::string& path, int width, int height,
                                const std::function<Pixel(int column, int row)>& colour) {
    OS::Image image;
    image.width = width;
    image.height = height;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const Pixel p = colour(column, row);
            for (int c = 0; c < 3; ++c) image.pixels.push_back(static_cast<uint8_t>(p[c]));
            image.pixels.push_back(255);
        }
    }
    EXPECT_TRUE(OS::WriteImageFile(path, image, OS::ImageFileKind::PNG)) << path;
    return path;
}

class DeviceRoot : public Root {
protected:
    void SetUp() override {
        renderer = TestSupport::SharedDevice();
        if (!renderer) GTEST_SKIP() << "needs a display";
        // Controls take their fonts from the application's cache.
        Engine::SetFontCache(&fonts);
        Root::SetUp();
        queue.SetRenderer(renderer);
    }
    void TearDown() override {
        Root::TearDown();
        Engine::ClearFontCache(&fonts);
    }
    // Draws what was submitted since the last flush on black and reads it back.
    FrameBuffer Flush() {
        renderer->ClearBuffers(Math::Color(0, 0, 0, 1), 1.0f, 0);
        queue.FlushScreenObjects();
        return FrameBuffer(renderer);
    }
    void ExpectPixel(const FrameBuffer& frame, int x, int y, const Pixel& expected, const std::string& what,
                     int tolerance = 4) {
        EXPECT_TRUE(TestSupport::Near(frame.At(x, y), expected, tolerance))
            << what << " at " << x << "," << y << ": " << TestSupport::ToString(frame.At(x, y)) << " instead of "
            << TestSupport::ToString(expected);
    }
    GUI::Graphics& graphics() { return *hud->GetGraphics(); }

    Renderer::IRenderer* renderer = nullptr;
    Engine::FontCache fonts;
    Engine::RenderQueue queue;
    TestSupport::TempFolder folder;
};

}  // namespace GuiTest
