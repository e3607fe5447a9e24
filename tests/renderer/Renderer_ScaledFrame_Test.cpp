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
#include <sstream>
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

// A 200 x 100 frame in a 300 x 150 window, one and a half times its size,
// where frame edges fall on window pixels' edges and on their middles alike:
// a scissor of one column or one row clears exactly the window pixels that
// the mouse, through the same fit, names as that column or row.
TEST_F(ScaledFrameTest, AOnePixelScissorClearsTheWindowPixelsThatShowThatPixel) {
    constexpr Rgb kBlue{0, 0, 255};
    Renderer::IRenderer* r = Create(300, 150, 200, 100);
    r->ClearColorBuffer(Math::Color(1.0f, 0.0f, 0.0f, 1.0f));
    Renderer::ScissorState scissor;
    scissor.enabled = true;
    for (int32_t x = 0; x < 200; x += 2) {
        scissor.x = x;
        scissor.y = 0;
        scissor.width = 1;
        scissor.height = 100;
        r->SetScissorState(scissor);
        r->ClearColorBuffer(Math::Color(0.0f, 1.0f, 0.0f, 1.0f));
    }
    for (int32_t y = 0; y < 100; y += 2) {
        scissor.x = 0;
        scissor.y = y;
        scissor.width = 200;
        scissor.height = 1;
        r->SetScissorState(scissor);
        r->ClearColorBuffer(Math::Color(0.0f, 0.0f, 1.0f, 1.0f));
    }
    r->Present();
    const OS::FrameFit fit(200, 100, 300, 150);
    int wrong = 0;
    std::string first;
    for (int32_t row = 0; row < 150; ++row) {
        for (int32_t column = 0; column < 300; ++column) {
            int32_t fx = 0, fy = 0;
            fit.PointToFrame(column, 149 - row, fx, fy);
            const Rgb expected = fy % 2 == 0 ? kBlue : fx % 2 == 0 ? kGreen : kRed;
            const Rgb seen = Shown(column, row);
            if (seen == expected) continue;
            if (++wrong == 1) {
                std::ostringstream text;
                text << "window pixel (" << column << ", " << row << ") of frame pixel (" << fx << ", " << fy
                     << ") shows " << seen << ", not " << expected;
                first = text.str();
            }
        }
    }
    EXPECT_EQ(wrong, 0) << first;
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


// How the pixels of a one-pixel-wide frame area (a column across, a row up)
// show in the window, along one direction.
struct Strip {
    int32_t misread = 0;  // window pixels of a strip the mouse reads as another
    int32_t gaps = 0;     // strips that do not start where the one before ends
    int32_t unread = 0;   // strips whose read-back pixel lies outside them
    std::string first;    // the first fault seen
};

Strip CheckStrips(const OS::FrameFit& fit, bool across) {
    Strip seen;
    const OS::FrameRect shown = fit.GetShown();
    const int32_t count = across ? fit.GetFrameWidth() : fit.GetFrameHeight();
    int32_t expectedStart = across ? shown.x : shown.y;
    const auto note = [&](const std::string& what) {
        if (seen.first.empty()) seen.first = what;
    };
    for (int32_t i = 0; i < count; ++i) {
        const OS::FrameRect rect = across ? fit.ToArea({i, 0, 1, fit.GetFrameHeight()})
                                          : fit.ToArea({0, i, fit.GetFrameWidth(), 1});
        const int32_t start = across ? rect.x : rect.y, size = across ? rect.width : rect.height;
        if (start != expectedStart || size < 0) {
            ++seen.gaps;
            note("strip " + std::to_string(i) + " starts at " + std::to_string(start) + ", not " +
                 std::to_string(expectedStart));
        }
        expectedStart = start + size;
        for (int32_t a = start; a < start + size; ++a) {
            int32_t fx = 0, fy = 0;
            fit.PointToFrame(across ? a : shown.x, across ? shown.y : a, fx, fy);
            if ((across ? fx : fy) != i) {
                ++seen.misread;
                note("window pixel " + std::to_string(a) + " of strip " + std::to_string(i) + " reads as " +
                     std::to_string(across ? fx : fy));
            }
        }
        int32_t ax = 0, ay = 0;
        fit.PointToArea(across ? i : 0, across ? 0 : i, ax, ay);
        const int32_t read = across ? ax : ay;
        if (size > 0 && (read < start || read >= start + size)) {
            ++seen.unread;
            note("strip " + std::to_string(i) + " is read back from window pixel " + std::to_string(read));
        }
    }
    if (expectedStart != (across ? shown.x + shown.width : shown.y + shown.height)) {
        ++seen.gaps;
        note("the last strip ends at " + std::to_string(expectedStart));
    }
    return seen;
}

// Scissor and viewport take a frame area's window pixels from ToArea, the
// mouse and the read-back take a window pixel's frame pixel from
// PointToFrame and PointToArea: for every column and row of the frame, at
// scales above and below one and at odd ones, the window pixels an area of
// that one column or row covers are exactly those that read back into it.
TEST(FrameFit, AnAreasWindowPixelsAreThoseThatShowIt) {
    struct Case {
        int32_t frameWidth, frameHeight, areaWidth, areaHeight;
    } cases[] = {
        {1280, 720, 1920, 1080},  // one and a half
        {1280, 720, 640, 480},    // a half, bands above and below
        {1280, 720, 1281, 721},   // just over one, at an odd size
        {1280, 720, 1366, 768},   // bands beside, an odd scale
        {1280, 720, 1000, 700},   // below one, an odd scale
        {200, 100, 300, 150},     // the device test's
        {1280, 720, 1280, 720},   // the settings' size
    };
    for (const Case& c : cases) {
        const OS::FrameFit fit(c.frameWidth, c.frameHeight, c.areaWidth, c.areaHeight);
        for (bool across : {true, false}) {
            SCOPED_TRACE(std::to_string(c.frameWidth) + " x " + std::to_string(c.frameHeight) + " in " +
                         std::to_string(c.areaWidth) + " x " + std::to_string(c.areaHeight) +
                         (across ? ", columns" : ", rows"));
            const Strip seen = CheckStrips(fit, across);
            EXPECT_EQ(seen.misread, 0) << seen.first;
            EXPECT_EQ(seen.gaps, 0) << seen.first;
            EXPECT_EQ(seen.unread, 0) << seen.first;
        }
    }
}

}  // namespace
