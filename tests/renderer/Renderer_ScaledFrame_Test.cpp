// A device whose window is not of the settings' size (a full screen at the
// desktop's size, a window manager's sizing) draws its frame at the settings'
// size scaled into the window, aspect kept and centred, with black bands;
// viewport, scissor and read-back stay in the frame's pixels. A window of the
// settings' size draws as it always did.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <ostream>
#include <vector>

#include "os/OS_Display.h"
#include "os/OS_FrameFit.h"
#include "os/OS_Window.h"
#include "pal/PAL_Window.h"
#include "renderer/Internal_OGLRenderer.h"
#include "renderer/Renderer_AdapterInformation.h"
#include "renderer/Renderer_ScissorState.h"

namespace OS {
// For the failure messages of the tests below.
inline void PrintTo(const FrameRect& r, std::ostream* out) {
    *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
}  // namespace OS

namespace {

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }
    friend std::ostream& operator<<(std::ostream& out, const Rgb& c) {
        return out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
    }
};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};

class ScaledFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OS::InitializeVideo()) GTEST_SKIP() << "no display (run under xvfb-run)";
        holder = std::make_unique<Renderer::AdapterHolder>();
    }
    void TearDown() override {
        device.Release();
        window.reset();
        holder.reset();
    }

    Renderer::IRenderer* Create(int32_t windowWidth, int32_t windowHeight, int32_t width, int32_t height) {
        window = std::make_unique<PAL::Window>(windowWidth, windowHeight);
        window->SetVisible(true);
        Renderer::DisplaySettings settings(width, height);
        settings.window = window.get();
        device = Renderer::CreateRenderer(settings);
        return device.Get();
    }

    // What the window shows after a present, from its top-left corner.
    Rgb Shown(int32_t x, int32_t y) {
        if (!captured) {
            captured = OS::CaptureWindow(Renderer::GetNativeWindow(window.get()), shown, shownWidth, shownHeight);
            EXPECT_TRUE(captured);
        }
        if (!captured || x < 0 || y < 0 || x >= shownWidth || y >= shownHeight) return {-1, -1, -1};
        const uint8_t* p = shown.data() + (static_cast<size_t>(y) * shownWidth + x) * 3;
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<Renderer::AdapterHolder> holder;
    std::unique_ptr<PAL::Window> window;
    Core::SmartPointer<Renderer::IRenderer> device;
    std::vector<uint8_t> shown;
    int32_t shownWidth = 0, shownHeight = 0;
    bool captured = false;
};

// A 200 x 100 frame in a 400 x 300 window: twice the size, 400 x 200, with
// bands of 50 rows above and below.
TEST_F(ScaledFrameTest, TheFrameFillsTheWindowWithBandsAndReadsBackAtItsOwnSize) {
    Renderer::IRenderer* r = Create(400, 300, 200, 100);
    r->ClearColorBuffer(Math::Color(1.0f, 0.0f, 0.0f, 1.0f));
    // The bottom-left quarter of the frame, through viewport and scissor.
    r->SetViewport({0, 0, 100, 50, 0.0f, 1.0f});
    Renderer::ScissorState scissor;
    scissor.x = 0;
    scissor.y = 0;
    scissor.width = 100;
    scissor.height = 50;
    scissor.enabled = true;
    r->SetScissorState(scissor);
    r->ClearColorBuffer(Math::Color(0.0f, 1.0f, 0.0f, 1.0f));
    const Renderer::ViewportRect viewport = r->GetViewport();
    EXPECT_EQ(viewport.x, 0);
    EXPECT_EQ(viewport.y, 0);
    EXPECT_EQ(viewport.width, 100);
    EXPECT_EQ(viewport.height, 50);
    GLint placed[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, placed);
    EXPECT_EQ(placed[0], 0);
    EXPECT_EQ(placed[1], 50);
    EXPECT_EQ(placed[2], 200);
    EXPECT_EQ(placed[3], 100);

    std::vector<uint8_t> frame;
    r->ReadFrameBuffer(frame);
    ASSERT_EQ(frame.size(), 200u * 3u * 100u);
    const auto framePixel = [&](int x, int y) {
        const uint8_t* p = frame.data() + (static_cast<size_t>(y) * 200 + x) * 3;
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(framePixel(0, 0), kGreen);
    EXPECT_EQ(framePixel(99, 49), kGreen);
    EXPECT_EQ(framePixel(100, 49), kRed);
    EXPECT_EQ(framePixel(99, 50), kRed);
    EXPECT_EQ(framePixel(199, 99), kRed);

    r->Present();
    struct Point {
        int x, y;
        Rgb colour;
    } points[] = {
        {200, 0, kBlack},   {200, 49, kBlack},   // the band above
        {200, 250, kBlack}, {200, 299, kBlack},  // the band below
        {0, 50, kRed},      {399, 50, kRed},     // the frame's top corners
        {399, 249, kRed},   {200, 149, kRed},
        {0, 249, kGreen},   {199, 150, kGreen},  // the green quarter, twice its size
        {200, 150, kRed},   {199, 149, kRed},
    };
    for (const Point& p : points) EXPECT_EQ(Shown(p.x, p.y), p.colour) << p.x << ", " << p.y;
}

// A window of the settings' size maps nothing: OpenGL gets the viewport as
// given and the scissor test only when the state asks for it.
TEST_F(ScaledFrameTest, AWindowOfTheSettingsSizeDrawsAsItIs) {
    Renderer::IRenderer* r = Create(200, 100, 200, 100);
    r->SetViewport({10, 20, 30, 40, 0.0f, 1.0f});
    GLint placed[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, placed);
    EXPECT_EQ(placed[0], 10);
    EXPECT_EQ(placed[1], 20);
    EXPECT_EQ(placed[2], 30);
    EXPECT_EQ(placed[3], 40);
    Renderer::ScissorState scissor;
    r->GetScissorState(scissor);
    scissor.enabled = false;
    r->SetScissorState(scissor);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    r->SetViewport({0, 0, 200, 100, 0.0f, 1.0f});
    r->ClearColorBuffer(Math::Color(1.0f, 0.0f, 0.0f, 1.0f));
    r->Present();
    EXPECT_EQ(Shown(0, 0), kRed);
    EXPECT_EQ(Shown(199, 99), kRed);
}

// Where a 1280 x 720 frame shows in windows of common sizes.
TEST(FrameFit, TheFrameTakesTheLargestCentredPlaceItsAspectAllows) {
    struct Case {
        int32_t areaWidth, areaHeight;
        OS::FrameRect shown;
        bool identity;
    } cases[] = {
        {1280, 720, {0, 0, 1280, 720}, true},
        {1920, 1080, {0, 0, 1920, 1080}, false},
        {640, 480, {0, 60, 640, 360}, false},
        {1280, 1024, {0, 152, 1280, 720}, false},
        {1366, 768, {0, 0, 1365, 768}, false},
        {2560, 1080, {320, 0, 1920, 1080}, false},
        {0, 0, {0, 0, 1280, 720}, true},  // a window not shown yet
    };
    for (const Case& c : cases) {
        const OS::FrameFit fit(1280, 720, c.areaWidth, c.areaHeight);
        SCOPED_TRACE(std::to_string(c.areaWidth) + " x " + std::to_string(c.areaHeight));
        EXPECT_EQ(fit.IsIdentity(), c.identity);
        EXPECT_EQ(fit.GetShown(), c.shown);
        // Rectangles that meet in the frame meet in the window, and the
        // whole frame is the shown part.
        const OS::FrameRect left = fit.ToArea({0, 0, 641, 720}), right = fit.ToArea({641, 0, 639, 720});
        EXPECT_EQ(left.x + left.width, right.x);
        EXPECT_EQ(fit.ToArea({0, 0, 1280, 720}), c.shown);
        EXPECT_EQ(fit.ToFrame(c.shown), (OS::FrameRect{0, 0, 1280, 720}));
        // Every frame pixel's centre lies in a window pixel that shows it
        // back, where the window is at least as large.
        if (fit.GetScaleX() >= 1.0) {
            for (int32_t x = 0; x < 1280; ++x) {
                int32_t ax = 0, ay = 0, fx = 0, fy = 0;
                fit.PointToArea(x, 719 - x % 720, ax, ay);
                fit.PointToFrame(ax, ay, fx, fy);
                ASSERT_EQ(fx, x);
                ASSERT_EQ(fy, 719 - x % 720);
                ASSERT_TRUE(fit.IsInFrame(ax, ay));
            }
        }
    }
}

}  // namespace
