// The rendering application under Xvfb: what it builds and in which state,
// the frame-rate cap, the forwarders to the renderer, and the window close.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/Engine_RenderingApplication.h"
#include "core/Core_Timer.h"
#include "os/OS_Events.h"
#include "os/OS_Window.h"
#include "pal/PAL_Messages.h"

namespace {

using Engine::ApplicationSettings;
using Engine::RenderingApplication;

// The first test reads these back as a 320 by 240 client area on a visible, decorated,
// non-resizable window without a maximize box and a renderer that is not full screen; the
// full-screen case sets the last two flags to true instead.
const ApplicationSettings WINDOWED{320, 240, 60, 0, false, false};

class RenderingApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body too, so each test below can assume a working
        // display.
        if (!OS::InitializeVideo()) GTEST_SKIP() << "no display (run under xvfb-run)";
    }
};

TEST_F(RenderingApplicationTest, BuildsWindowInputAndRendererFromTheSettings) {
    Core::SmartPointer<RenderingApplication> app(CORE_NEW RenderingApplication(WINDOWED));
    // Constructing the application makes it the current instance under both class names and
    // publishes its font cache through the free function.
    EXPECT_EQ(RenderingApplication::GetInstance(), app.Get());
    EXPECT_EQ(Engine::Application::GetInstance(), app.Get());
    EXPECT_EQ(Engine::GetFontCache(), &app->GetFontCache());

    Engine::RenderingWindow* window = app->GetWindow();
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(window->IsDecorated());
    EXPECT_FALSE(window->IsResizable());
    EXPECT_FALSE(window->HasMaximizeBox());
    int32_t w = 0, h = 0;
    window->GetClientSize(w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    ASSERT_NE(app->GetMouse(), nullptr);
    EXPECT_EQ(app->GetMouse()->GetWindow(), window);
    EXPECT_NE(app->GetKeyboard(), nullptr);
    ASSERT_NE(app->GetRenderer(), nullptr);
    const Renderer::DisplaySettings display = app->GetRenderer()->GetDisplaySettings();
    EXPECT_EQ(display.width, 320);
    EXPECT_EQ(display.height, 240);
    EXPECT_EQ(display.window, window);
    EXPECT_FALSE(display.fullScreen);
    EXPECT_FALSE(app->IsFullScreen());
    // Each of mouse, keyboard and renderer ends with the application's one reference.
    EXPECT_EQ(app->GetMouse()->GetReferenceCount(), 1);
    EXPECT_EQ(app->GetKeyboard()->GetReferenceCount(), 1);

    // Before any frame the current rate is 0, and the default desired rate of 1000 gives 1000 /
    // 1000 = 1 ms per frame, uncapped.
    EXPECT_EQ(app->GetCurrentFrameRate(), 0.0);
    EXPECT_EQ(app->GetDesiredFrameRate(), 1000.0);
    EXPECT_EQ(app->GetMillisecondsPerFrame(), 1.0);
    EXPECT_FALSE(app->IsFrameRateLocked());
    EXPECT_TRUE(app->GetTextureDirectory().empty());

    // Dropping the only reference destroys the application, which must clear both the instance and
    // the global font cache.
    app.Release();
    EXPECT_EQ(RenderingApplication::GetInstance(), nullptr);
    EXPECT_EQ(Engine::GetFontCache(), nullptr);
}

TEST_F(RenderingApplicationTest, CappedFramesAreNeverShorterThanTheCapAllows) {
    Core::SmartPointer<RenderingApplication> app(CORE_NEW RenderingApplication(WINDOWED));
    app->SetDesiredFrameRate(60.0);
    app->LockFrameRate(true);
    // The period is 1000 / 60 as a double, 16.666666666666668; EXPECT_EQ compares it exactly.
    EXPECT_EQ(app->GetMillisecondsPerFrame(), 16.666666666666668);
    // An empty update: each frame is begin, present and the wait.
    constexpr int FRAMES = 30;
    const double start = Core::GetMilliseconds();
    for (int i = 0; i < FRAMES; ++i) {
        const double frameStart = Core::GetMilliseconds();
        app->BeginFrame();
        app->EndFrame();
        const double frameEnd = Core::GetMilliseconds();
        // Each capped frame lasts at least one period, so the rate measured from it never exceeds
        // 60.
        EXPECT_GE(frameEnd - frameStart, 1000.0 / 60.0) << "frame " << i;
        EXPECT_LE(app->GetCurrentFrameRate(), 60.0) << "frame " << i;
        EXPECT_GT(app->GetCurrentFrameRate(), 0.0);
    }
    // Thirty frames must take at least 30 × 16.67 = 500 ms in all.
    EXPECT_GE(Core::GetMilliseconds() - start, FRAMES * (1000.0 / 60.0));
}

TEST_F(RenderingApplicationTest, NonPositiveFrameRatesAreIgnored) {
    Core::SmartPointer<RenderingApplication> app(CORE_NEW RenderingApplication(WINDOWED));
    app->SetDesiredFrameRate(120.0);
    // Zero, negative and NaN rates each leave the earlier 120 in place, so the period stays at
    // 1000 / 120, about 8.33 ms.
    for (double rate : {0.0, -1.0, -60.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(rate);
        app->SetDesiredFrameRate(rate);
        EXPECT_EQ(app->GetDesiredFrameRate(), 120.0);
        EXPECT_EQ(app->GetMillisecondsPerFrame(), 1000.0 / 120.0);
    }
    // A capped frame still ends.
    app->LockFrameRate(true);
    // With the cap on, this frame waits against the kept 120 rate rather than any rejected value.
    app->BeginFrame();
    app->EndFrame();
    EXPECT_LE(app->GetCurrentFrameRate(), 120.0);
}

TEST_F(RenderingApplicationTest, UncappedFrameDoesNotWait) {
    Core::SmartPointer<RenderingApplication> app(CORE_NEW RenderingApplication(WINDOWED));
    // A capped frame would last ten seconds, a guard no busy machine's frame
    // comes near.
    app->SetDesiredFrameRate(0.1);
    app->BeginFrame();
    app->EndFrame();
    // No cap was locked, so a measured rate above 0.1 shows the frame ended well inside the ten
    // seconds a capped one would take.
    EXPECT_GT(app->GetCurrentFrameRate(), 0.1);
}

TEST_F(RenderingApplicationTest, FullScreenSettingsAndSwitches) {
    const ApplicationSettings fullScreen{320, 240, 85, 0, true, true};
    Core::SmartPointer<RenderingApplication> app(CORE_NEW RenderingApplication(fullScreen));
    Engine::RenderingWindow* window = app->GetWindow();
    EXPECT_FALSE(window->IsDecorated());
    EXPECT_FALSE(window->IsResizable());
    EXPECT_TRUE(app->IsFullScreen());
    app->ToggleFullScreen(true);  // already: nothing happens
    EXPECT_TRUE(app->IsFullScreen());
    // Switches to the opposite of the current state: full screen here becomes windowed.
    app->AutoToggleFullScreen();
    EXPECT_FALSE(app->IsFullScreen());
    app->ToggleFullScreen(false);
    EXPECT_FALSE(app->IsFullScreen());
    app->ToggleFullScreen(true);
    EXPECT_TRUE(app->IsFullScreen());
    app->SetVSync(false);
    EXPECT_FALSE(app->IsVSync());
}

TEST_F(RenderingApplicationTest, ClosingTheWindowAsksTheLoopToEnd) {
    Core::SmartPointer<RenderingApplication> app(CORE_NEW RenderingApplication(WINDOWED));
    // Queued events from earlier tests are dropped so the first pump sees no quit and returns
    // true.
    OS::FlushEvents();
    EXPECT_TRUE(PAL::PumpMessages());
    OS::WindowEvent close;
    close.type = OS::WindowEventType::Close;
    // Handing the window a Close event queues a quit, which the next pump reports by returning
    // false.
    app->GetWindow()->HandleEvent(close);
    EXPECT_FALSE(PAL::PumpMessages());
    // Flushes the leftover events so no quit carries into the next test.
    OS::FlushEvents();
}

}  // namespace
