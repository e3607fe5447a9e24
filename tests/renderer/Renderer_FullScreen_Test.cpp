// Devices made for one test each: full screen at start and by toggling,
// vertical sync reaching the swap interval, and the diagnostic files.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "os/OS_Display.h"
#include "os/OS_Window.h"
#include "os/OS_GL.h"
#include "os/OS_Path.h"
#include "pal/PAL_Window.h"
#include "renderer/Internal_OGLRenderer.h"
#include "renderer/Renderer_AdapterInformation.h"
#include "renderer/Renderer_Diagnostics.h"

namespace {

// Each test makes its own window and device. SetUp skips the test when no video display starts,
// creates the adapter holder before any device, and records the desktop size that full-screen
// windows are expected to take.
class OwnDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OS::InitializeVideo()) GTEST_SKIP() << "no display (run under xvfb-run)";
        holder = std::make_unique<Renderer::AdapterHolder>();
        OS::DisplayModeInfo desktop{};
        ASSERT_TRUE(OS::GetCurrentDisplayMode(desktop));
        screenWidth = desktop.width;
        screenHeight = desktop.height;
    }
    // Releases in a set order: the device first, then the window it draws into, then the holder.
    // Releasing the device is what makes full screen inactive, as StartsInFullScreenAndPresents
    // checks.
    void TearDown() override {
        device.Release();
        window.reset();
        holder.reset();
    }

    // Replaces any earlier window and device. The settings start from the DisplaySettings defaults
    // checked in the next test. The returned pointer is valid only while device holds the
    // renderer.
    Renderer::OGLRenderer* Create(int32_t width, int32_t height, bool fullScreen, bool vsync = false) {
        window = std::make_unique<PAL::Window>(width, height);
        window->SetVisible(true);
        Renderer::DisplaySettings settings(width, height);
        settings.window = window.get();
        settings.fullScreen = fullScreen;
        settings.verticalSync = vsync;
        device = Renderer::CreateRenderer(settings);
        return static_cast<Renderer::OGLRenderer*>(device.Get());
    }

    OS::WindowHandle* Native() const { return Renderer::GetNativeWindow(window.get()); }

    // Clears to the colour, then checks what the frame read back holds at
    // the corners of the given size (the settings' size: where the window
    // has another, the frame is scaled into it).
    static void ExpectCleared(Renderer::IRenderer* renderer, int32_t width, int32_t height) {
        renderer->SetViewport({0, 0, width, height, 0.0f, 1.0f});
        renderer->ClearColorBuffer(Math::Color(1.0f, 0.0f, 1.0f, 1.0f));
        std::vector<uint8_t> frame;
        renderer->ReadFrameBuffer(frame);
        // Rows of the 24-bit frame are padded to a multiple of four bytes. Width 320 gives 960
        // bytes, while width 321 gives (963 + 3) / 4 * 4 = 964.
        const size_t row = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
        ASSERT_EQ(frame.size(), row * static_cast<size_t>(height));
        // Checks the first and the last pixel. Magenta has 255 in the first and third bytes, so
        // the check holds whichever of RGB or BGR the frame uses.
        for (auto [x, y] : {std::pair<int, int>{0, 0}, {width - 1, height - 1}}) {
            const uint8_t* p = frame.data() + static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3;
            EXPECT_EQ(p[0], 255) << x << "," << y;
            EXPECT_EQ(p[1], 0) << x << "," << y;
            EXPECT_EQ(p[2], 255) << x << "," << y;
        }
    }

    std::unique_ptr<Renderer::AdapterHolder> holder;
    std::unique_ptr<PAL::Window> window;
    Core::SmartPointer<Renderer::IRenderer> device;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
};

TEST_F(OwnDeviceTest, DisplaySettingsDefaultToTheCurrentMode) {
    OS::DisplayModeInfo current{};
    ASSERT_TRUE(OS::GetCurrentDisplayMode(current));
    Renderer::DisplaySettings settings(1280, 720);
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 720);
    EXPECT_EQ(settings.refreshRate, current.refreshRate);
    EXPECT_EQ(settings.multisampleCount, 0);
    EXPECT_EQ(settings.colorBits, current.colorBits);
    EXPECT_EQ(settings.depthBits, 24);
    EXPECT_EQ(settings.stencilBits, 8);
    EXPECT_EQ(settings.window, nullptr);
    EXPECT_FALSE(settings.fullScreen);
    EXPECT_FALSE(settings.verticalSync);
}

TEST_F(OwnDeviceTest, StartsInFullScreenAndPresents) {
    // The game's wish: the screen's size at 85 Hz; the closest mode is taken.
    Renderer::OGLRenderer* renderer = Create(screenWidth, screenHeight, true);
    // Both the renderer's stored flag and the holder's and window's own state must agree that full
    // screen is on.
    EXPECT_TRUE(renderer->GetDisplaySettings().fullScreen);
    EXPECT_TRUE(holder->Get()->IsFullScreenActive());
    EXPECT_TRUE(OS::IsFullScreen(Native()));
    ExpectCleared(renderer, screenWidth, screenHeight);
    renderer->Present();
    std::vector<uint8_t> shown;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(OS::CaptureWindow(Native(), shown, w, h));
    EXPECT_EQ(w, screenWidth);
    EXPECT_EQ(h, screenHeight);
    // In the captured image, the first byte and the very last byte are magenta's 255 ends,
    // whatever the channel order.
    EXPECT_EQ(shown[0], 255);
    EXPECT_EQ(shown[1], 0);
    EXPECT_EQ(shown[shown.size() - 1], 255);

    // Going away restores the desktop.
    device.Release();
    // After release, the holder and the window both report that full screen has ended.
    EXPECT_FALSE(holder->Get()->IsFullScreenActive());
    EXPECT_FALSE(OS::IsFullScreen(Native()));
}

TEST_F(OwnDeviceTest, FullScreenWithoutAnyModeTakesTheDesktop) {
    // A display that enumerates no mode: the window still goes full screen,
    // at the desktop's size (bare Xvfb has no window manager, so the window
    // is sized to the display by the program), and the frame fills it.
    holder->Get()->GetDisplayModes().Build(std::vector<Renderer::DisplayMode>());
    Renderer::OGLRenderer* renderer = Create(640, 480, true);
    EXPECT_TRUE(renderer->GetDisplaySettings().fullScreen);
    EXPECT_TRUE(holder->Get()->IsFullScreenActive());
    EXPECT_TRUE(OS::IsFullScreen(Native()));
    ExpectCleared(renderer, 640, 480);
    renderer->Present();
    std::vector<uint8_t> shown;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(OS::CaptureWindow(Native(), shown, w, h));
    EXPECT_EQ(w, screenWidth);
    EXPECT_EQ(h, screenHeight);
    // The captured image is packed at three bytes a pixel, unlike the padded rows of
    // ReadFrameBuffer. Pixel (h / 2) * w + w / 2 is the screen centre, which the scaled 640x480
    // frame must cover.
    ASSERT_EQ(shown.size(), static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    const uint8_t* centre = shown.data() + (static_cast<size_t>(h / 2) * static_cast<size_t>(w) + w / 2) * 3;
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 255);
}

TEST_F(OwnDeviceTest, TogglesFullScreenKeepingTheContext) {
    Renderer::OGLRenderer* renderer = Create(320, 240, false);
    window->SetPosition(40, 50);
    int32_t x = 0, y = 0;
    // The position is read back rather than assumed to be 40,50, so the later comparison uses what
    // the window itself reports.
    window->GetPosition(x, y);
    OS::GLContext context = OS::GetCurrentGLContext();
    ASSERT_NE(context, nullptr);
    ExpectCleared(renderer, 320, 240);

    renderer->ToggleFullScreen();
    EXPECT_TRUE(renderer->GetDisplaySettings().fullScreen);
    EXPECT_TRUE(OS::IsFullScreen(Native()));
    // The toggle must switch modes on the same GL context rather than a new one.
    EXPECT_EQ(OS::GetCurrentGLContext(), context);
    ExpectCleared(renderer, 320, 240);
    renderer->Present();

    renderer->ToggleFullScreen();
    EXPECT_FALSE(renderer->GetDisplaySettings().fullScreen);
    EXPECT_FALSE(OS::IsFullScreen(Native()));
    EXPECT_FALSE(holder->Get()->IsFullScreenActive());
    EXPECT_EQ(OS::GetCurrentGLContext(), context);
    int32_t x2 = 0, y2 = 0;
    // Leaving full screen puts the window back where it was before.
    window->GetPosition(x2, y2);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
    ExpectCleared(renderer, 320, 240);
    renderer->Present();

    // The stored flag is what a toggle acts on.
    Renderer::DisplaySettings settings = renderer->GetDisplaySettings();
    settings.fullScreen = true;
    // Setting the flag only stores it; the window stays as it is, as the next line checks.
    renderer->SetDisplaySettings(settings);
    EXPECT_FALSE(OS::IsFullScreen(Native()));
    renderer->ToggleFullScreen();  // believed full screen: goes to a window
    EXPECT_FALSE(renderer->GetDisplaySettings().fullScreen);
    EXPECT_FALSE(OS::IsFullScreen(Native()));
}

TEST_F(OwnDeviceTest, VerticalSyncReachesTheSwapInterval) {
    Renderer::OGLRenderer* renderer = Create(160, 120, false, true);
    EXPECT_TRUE(renderer->IsVSyncEnabled());
    // With this environment variable set to 1, a missing swap control fails the test instead of
    // taking the branch for platforms without it.
    const char* expect = std::getenv("PYRDON_EXPECT_SWAP_CONTROL");
    if (expect && std::string(expect) == "1") {
        ASSERT_TRUE(renderer->IsSwapControlAvailable()) << "the platform should take a swap interval here";
    }
    if (renderer->IsSwapControlAvailable()) {
        // Vertical sync on at creation maps to a swap interval of 1, and off maps to 0.
        EXPECT_EQ(OS::GetGLSwapInterval(), 1);
        renderer->EnableVSync(false);
        EXPECT_FALSE(renderer->IsVSyncEnabled());
        EXPECT_EQ(OS::GetGLSwapInterval(), 0);
        renderer->EnableVSync(true);
        EXPECT_EQ(OS::GetGLSwapInterval(), 1);
        // The toggle applies the flag again.
        renderer->ToggleFullScreen();
        renderer->ToggleFullScreen();
        EXPECT_EQ(OS::GetGLSwapInterval(), 1);
    } else {
        // Without swap control the flag is stored and nothing else happens.
        int32_t before = OS::GetGLSwapInterval();
        renderer->EnableVSync(false);
        EXPECT_FALSE(renderer->IsVSyncEnabled());
        renderer->EnableVSync(true);
        EXPECT_TRUE(renderer->IsVSyncEnabled());
        EXPECT_EQ(OS::GetGLSwapInterval(), before);
    }
}

// Returns the file's bytes unchanged, or an empty string when nothing could be read.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file counts as existing when it can be opened for reading.
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

TEST_F(OwnDeviceTest, DiagnosticFilesAreWrittenOnlyWhenSwitchedOn) {
    const std::string directory = OS::GetExecutableDirectory() + "/";
    const std::string information = directory + "OpenGL Information.txt";
    const std::string errors = directory + "OpenGLErrors.txt";
    const std::string modes = directory + "DisplayModes.txt";
    // Removes files left by earlier runs, so the checks see only what this test writes.
    for (const std::string& path : {information, errors, modes}) std::remove(path.c_str());

    // The holder and the device are made anew in each phase, so creation runs with the diagnostics
    // flag as set at that moment.
    holder.reset();
    holder = std::make_unique<Renderer::AdapterHolder>();
    Create(160, 120, false);
    EXPECT_FALSE(Exists(information));
    EXPECT_FALSE(Exists(errors));
    EXPECT_FALSE(Exists(modes));
    device.Release();
    holder.reset();

    // The flag is global. It is reset right after Create so that later tests write no files.
    Renderer::DiagnosticsEnabled = 1;
    holder = std::make_unique<Renderer::AdapterHolder>();
    Create(160, 120, false);
    Renderer::DiagnosticsEnabled = 0;

    std::string listing = ReadWhole(modes);
    EXPECT_EQ(listing.rfind("Color Bits    Resolution    Refresh Rates\n", 0), 0u) << listing;
    std::string info = ReadWhole(information);
    EXPECT_EQ(info.rfind("Vendor\n------\n", 0), 0u) << info;
    EXPECT_NE(info.find("\nGL Extensions\n-------------\n"), std::string::npos);
    EXPECT_NE(info.find("GL_ARB_multitexture\n"), std::string::npos);
    EXPECT_NE(info.find("\nWGL Extensions\n--------------\n"), std::string::npos);
    EXPECT_TRUE(Exists(errors));
    // The error file is created even when no error was recorded, and here it must be empty.
    EXPECT_EQ(ReadWhole(errors), "");
    device.Release();
    // The files are removed again, so the next run starts without them.
    for (const std::string& path : {information, errors, modes}) std::remove(path.c_str());
}

}  // namespace
