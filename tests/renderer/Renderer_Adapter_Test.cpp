/*
 * Tests the renderer adapter against a real display. AdapterHolder objects share one
 * reference-counted adapter that exists only while a holder does. The adapter reads the desktop
 * mode, the enumerated display modes, the single GL pixel format and the extension list.
 * Pixel-format queries fall back from the extended to the descriptor form. Full-screen switching
 * needs a window, and each test is skipped when video cannot start.
 */
#include <gtest/gtest.h>

#include "os/OS_Display.h"
#include "os/OS_Window.h"
#include "os/OS_GL.h"
#include "pal/PAL_Window.h"
#include "renderer/Renderer_AdapterInformation.h"

namespace {

class AdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OS::InitializeVideo()) GTEST_SKIP() << "no display (run under xvfb-run)";
    }
};

TEST_F(AdapterTest, HoldersShareOneAdapter) {
    // Every earlier test must have released its holder, or this count is not zero.
    ASSERT_EQ(Renderer::AdapterHolder::GetUserCount(), 0);
    auto* first = new Renderer::AdapterHolder();
    Renderer::Adapter* adapter = first->Get();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetReferenceCount(), 1);
    {
        Renderer::AdapterHolder second;
        EXPECT_EQ(second.Get(), adapter);
        EXPECT_EQ(adapter->GetReferenceCount(), 2);
        delete first;  // the adapter lives on for the second holder
        EXPECT_EQ(Renderer::AdapterHolder::GetUserCount(), 1);
        EXPECT_EQ(adapter->GetReferenceCount(), 1);
        // The shared adapter is still reachable after the first holder goes.
        EXPECT_EQ(Renderer::Adapter::GetAdapter().Get(), adapter);
    }
    EXPECT_EQ(Renderer::AdapterHolder::GetUserCount(), 0);
    // Once the last holder is destroyed the global adapter is gone.
    EXPECT_EQ(Renderer::Adapter::GetAdapter().Get(), nullptr);
}

TEST_F(AdapterTest, ReadsTheDesktopAndTheDriver) {
    Renderer::AdapterHolder holder;
    Renderer::Adapter* adapter = holder.Get();
    OS::DisplayModeInfo current{};
    ASSERT_TRUE(OS::GetCurrentDisplayMode(current));
    EXPECT_EQ(adapter->GetDesktopMode().width, current.width);
    EXPECT_EQ(adapter->GetDesktopMode().height, current.height);
    // Without a request, the requested mode reads width 100 and 16 colour bits.
    EXPECT_EQ(adapter->GetRequestedMode().width, 100);
    EXPECT_EQ(adapter->GetRequestedMode().colorBits, 16);
    ASSERT_FALSE(adapter->GetDisplayModes().GetModes().empty());

    // The desktop mode is among the enumerated ones and is its own closest.
    Renderer::DisplayMode desktop = adapter->GetDesktopMode();
    Renderer::DisplayMode closest = adapter->GetDisplayModes().FindClosestMode(desktop);
    EXPECT_EQ(closest.width, desktop.width);
    EXPECT_EQ(closest.height, desktop.height);
    EXPECT_EQ(closest.colorBits, desktop.colorBits);

    // A GL window gets RGBA8, depth 24, stencil 8, double buffered.
    ASSERT_EQ(adapter->GetPixelFormats().size(), 1u);
    const Renderer::PixelFormatRequest& format = adapter->GetPixelFormats()[0];
    EXPECT_EQ(format.index, 1);
    EXPECT_EQ(format.redBits, 8);
    EXPECT_GE(format.depthBits, 24);
    EXPECT_GE(format.stencilBits, 8);
    EXPECT_FALSE(adapter->GetWGLExtensions().empty());
    // No context is left current by the adapter's questions.
    EXPECT_EQ(OS::GetCurrentGLContext(), nullptr);
}

TEST_F(AdapterTest, PixelFormatChoice) {
    Renderer::AdapterHolder holder;
    Renderer::Adapter* adapter = holder.Get();
    Renderer::PixelFormatRequest request;
    request.colorBits = 32;
    request.depthBits = 24;
    request.stencilBits = 8;
    request.swapMethod = 1;  // exchange: retried down to "undefined", which the platform has
    EXPECT_EQ(adapter->GetPixelFormat(request), 1);
    EXPECT_EQ(adapter->GetExtendedPixelFormat(request), 1);
    EXPECT_EQ(adapter->GetNormalPixelFormat(request), 1);

    Renderer::PixelFormatRequest tooDeep = request;
    tooDeep.depthBits = 64;
    // No format has 64 depth bits, so the extended query answers 0.
    EXPECT_EQ(adapter->GetExtendedPixelFormat(tooDeep), 0);
    // The descriptor form answers the closest format the platform has.
    EXPECT_EQ(adapter->GetNormalPixelFormat(tooDeep), 1);
    EXPECT_EQ(OS::GetCurrentGLContext(), nullptr);
}

TEST_F(AdapterTest, FullScreenSwitchesOnceAndRestores) {
    Renderer::AdapterHolder holder;
    Renderer::Adapter* adapter = holder.Get();
    PAL::Window palWindow(320, 200);
    palWindow.SetVisible(true);
    OS::WindowHandle* window = palWindow.GetHandle();
    ASSERT_NE(window, nullptr);

    // Without a window there is nothing to switch.
    adapter->SetRequestedMode({1280, 720, 32, 85});
    // The mode can be tested with no window set.
    EXPECT_TRUE(adapter->TestDisplayMode());
    adapter->SetFullScreen(true);
    EXPECT_FALSE(adapter->IsFullScreenActive());

    adapter->SetFullScreenWindow(&palWindow);
    adapter->SetFullScreen(false);  // not active: nothing happens
    EXPECT_FALSE(OS::IsFullScreen(window));
    adapter->SetFullScreen(true);
    EXPECT_TRUE(adapter->IsFullScreenActive());
    EXPECT_TRUE(OS::IsFullScreen(window));
    // Asking again while already active keeps the full-screen state.
    adapter->SetFullScreen(true);
    EXPECT_TRUE(adapter->IsFullScreenActive());
    adapter->SetFullScreen(false);
    EXPECT_FALSE(adapter->IsFullScreenActive());
    EXPECT_FALSE(OS::IsFullScreen(window));
    // The window is detached before palWindow is destroyed at the end of the scope.
    adapter->SetFullScreenWindow(nullptr);
}

}  // namespace
