/*
 * Exercises the platform window against a live X server, normally Xvfb, checking each effect
 * twice: through the window's own accessors and through xdotool, xwininfo and xprop run in a
 * shell. X requests and events arrive asynchronously, so every check that depends on the server
 * first pumps events until a condition holds: PumpUntil for events, Settle for geometry, and
 * PumpAWhile when the check is that something did not happen. The fixture skips every test when
 * there is no display or video will not start, and it flushes events before and after each test so
 * that nothing carries over. Callbacks are a free function and captureless lambdas, so what they
 * record is kept in globals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "os/OS_Events.h"
#include "os/OS_Window.h"
#include "pal/PAL_Window.h"
#include "support/TestSupport_PollUntil.h"
#include "support/TestSupport_X11.h"

namespace {

namespace fs = std::filesystem;

// Returns the command's standard output with trailing newlines and spaces removed; if the pipe
// cannot be opened, the result is empty.
std::string Shell(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, n);
        ::pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
}

// The native window id in decimal, the form that the X tools accept after -id or as an argument.
std::string Id(const PAL::Window& window) { return std::to_string(OS::GetWindowNativeId(window.GetHandle())); }

// Position and size of the window as the X server has it.
struct XGeometry {
    // Each field stays -1 when the tool's output lacks it, so a failed query does not match the
    // platform's numbers.
    int x = -1, y = -1, width = -1, height = -1;
};
XGeometry GeometryOf(const PAL::Window& window) {
    XGeometry g;
    // xdotool prints the position and the geometry on separate lines, and each is parsed only if
    // its label is found.
    const std::string out = Shell("xdotool getwindowgeometry " + Id(window));
    const size_t position = out.find("Position: ");
    const size_t geometry = out.find("Geometry: ");
    if (position != std::string::npos) std::sscanf(out.c_str() + position, "Position: %d,%d", &g.x, &g.y);
    if (geometry != std::string::npos) std::sscanf(out.c_str() + geometry, "Geometry: %dx%d", &g.width, &g.height);
    return g;
}

// Events travel through the X server: pump until the condition holds, with a
// generous bound. Returns whether it held; quitSeen reports a quit event.
template <class Condition>
bool PumpUntil(Condition condition, bool* quitSeen = nullptr) {
    // PumpEvents answers false when it meets a quit event; that is recorded, and pumping goes on
    // until the condition holds or the time limit in PollUntil runs out.
    return TestSupport::PollUntil([&] {
        if (!OS::PumpEvents() && quitSeen) *quitSeen = true;
        return condition();
    });
}

// Pumps until the window's place and size as the platform knows them are
// the X server's: what the server did has then reached the platform, however
// long either waited for the processor.
bool Settle(const PAL::Window& window) {
    return PumpUntil([&] {
        // Every pass runs xdotool, so one pass is slow, but it reads the server's view fresh each
        // time.
        const XGeometry g = GeometryOf(window);
        int32_t x = 0, y = 0, width = 0, height = 0;
        window.GetPosition(x, y);
        window.GetClientSize(width, height);
        return g.x == x && g.y == y && g.width == width && g.height == height;
    });
}

// A few passes over the events, for a check that something did not happen.
void PumpAWhile() {
    int n = 0;
    // The condition becomes true on its 21st evaluation, so events are pumped a fixed number of
    // times whatever arrives.
    PumpUntil([&] { return ++n > 20; });
}

// An ICO file with one 32-bit entry of size x size.
void WriteIcon(const std::string& path, int size) {
    std::vector<uint8_t> bytes;
    auto u16 = [&](uint32_t v) { bytes.push_back(v & 0xFF); bytes.push_back((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    // Each mask row is padded to a multiple of 32 bits: for size 24, (24 + 31) / 32 = 1 word, or 4
    // bytes.
    const uint32_t maskRow = ((size + 31) / 32) * 4;
    // For size 24: 40 + 24 * 24 * 4 + 4 * 24 = 40 + 2304 + 96 = 2440 bytes of image data.
    const uint32_t imageBytes = 40 + size * size * 4 + maskRow * size;
    u16(0); u16(1); u16(1);                                          // icon directory, one entry
    // Width and height fit in one byte each, so size must be below 256; a colour count of zero and
    // a reserved zero follow.
    bytes.push_back(size); bytes.push_back(size); bytes.push_back(0); bytes.push_back(0);
    // Planes, bits per pixel, image byte count, then the image offset: a 6-byte directory plus one
    // 16-byte entry, 22 in all.
    u16(1); u16(32); u32(imageBytes); u32(6 + 16);
    // An icon bitmap's height covers the colour image and the AND mask stacked on top of each
    // other, hence size * 2.
    u32(40); u32(size); u32(size * 2); u16(1); u16(32); u32(0);      // bitmap header, height doubled
    u32(size * size * 4); u32(0); u32(0); u32(0); u32(0);
    for (int i = 0; i < size * size; ++i) {                          // opaque orange, bottom-up BGRA
        bytes.push_back(0x20); bytes.push_back(0x80); bytes.push_back(0xF0); bytes.push_back(0xFF);
    }
    bytes.insert(bytes.end(), maskRow * size, 0);                    // AND mask: all visible
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

class PAL_Window : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // Without a DISPLAY, or if video fails to start, the test is skipped rather than failed.
        if (!display || !*display || !OS::InitializeVideo()) GTEST_SKIP() << "needs an X display (Xvfb)";
        // Drops events left over from an earlier test, so PumpUntil sees only this test's events.
        OS::FlushEvents();
    }
    void TearDown() override { OS::FlushEvents(); }
};

TEST_F(PAL_Window, OpensHiddenAndShowsCentredWithItsClientSizeAndTitle) {
    PAL::Window window(640, 480);
    ASSERT_NE(window.GetHandle(), nullptr);
    EXPECT_FALSE(window.IsVisible());
    EXPECT_FALSE(OS::IsWindowVisible(window.GetHandle()));
    // Before SetVisible the server has the window unmapped, which agrees with both visibility
    // accessors checked above.
    EXPECT_EQ(Shell("xwininfo -id " + Id(window) + " | grep 'Map State'"), "  Map State: IsUnMapped");
    EXPECT_EQ(Shell("xprop -id " + Id(window) + " WM_CLASS"),
              "WM_CLASS(STRING) = \"KIV3DRenderingWindow\", \"KIV3DRenderingWindow\"");

    window.SetTitle("Pyrdon window test");
    window.SetVisible(true);
    // Geometry is compared only after the platform and the server agree, so the numbers below are
    // final.
    EXPECT_TRUE(Settle(window));
    EXPECT_TRUE(window.IsVisible());
    EXPECT_EQ(Shell("xwininfo -id " + Id(window) + " | grep 'Map State'"), "  Map State: IsViewable");

    // The 1280 x 720 screen has no panels: ((1280 - 640) / 2, (720 - 480) / 2).
    const XGeometry g = GeometryOf(window);
    // These come from the server, and the values read through GetPosition below must match them.
    EXPECT_EQ(g.x, 320);
    EXPECT_EQ(g.y, 120);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    int32_t x = 0, y = 0;
    window.GetPosition(x, y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 120);

    EXPECT_EQ(window.GetTitle(), "Pyrdon window test");
    // The title has to reach the server and not just the object's own copy.
    EXPECT_EQ(Shell("xdotool getwindowname " + Id(window)), "Pyrdon window test");

    window.SetVisible(false);
    // Checked right after SetVisible(false), without pumping events.
    EXPECT_FALSE(OS::IsWindowVisible(window.GetHandle()));
}

TEST_F(PAL_Window, AWindowThatDoesNotFitStartsAtTheCorner) {
    // Even a window too large in only one dimension starts at 0,0 in both: 1280 x 100 would
    // otherwise be centred at y = 310.
    const int32_t sizes[][2] = {{1280, 720}, {1280, 100}, {100, 720}, {1920, 1080}};
    for (const auto& size : sizes) {
        PAL::Window window(size[0], size[1]);
        int32_t x = -1, y = -1;
        OS::GetWindowClientPosition(window.GetHandle(), x, y);
        EXPECT_EQ(x, 0) << size[0] << "x" << size[1];
        EXPECT_EQ(y, 0) << size[0] << "x" << size[1];
    }
    PAL::Window fits(1278, 718);
    int32_t x = -1, y = -1;
    OS::GetWindowClientPosition(fits.GetHandle(), x, y);
    // A window 2 pixels smaller than the screen each way still gets centred: (1280 - 1278) / 2 = 1
    // and (720 - 718) / 2 = 1.
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
}

TEST_F(PAL_Window, RestylingKeepsTheClientSize) {
    PAL::Window window(400, 300);
    window.SetVisible(true);
    EXPECT_TRUE(Settle(window));
    OS::WindowHandle* h = window.GetHandle();

    struct Step {
        void (*apply)(PAL::Window&);
        bool bordered;
        bool resizable;
    } steps[] = {
        {[](PAL::Window& w) { w.SetDecorated(false); }, false, false},
        {[](PAL::Window& w) { w.SetResizable(false); }, false, false},  // changes nothing undecorated
        {[](PAL::Window& w) { w.SetDecorated(true); }, true, false},     // sizing border only when resizable
        {[](PAL::Window& w) { w.SetResizable(true); }, true, true},
        {[](PAL::Window& w) { w.SetMaximizeBox(false); }, true, true},
        {[](PAL::Window& w) { w.SetDecorated(false); }, false, false},
        {[](PAL::Window& w) { w.SetDecorated(true); }, true, true},
    };
    // After each change the client area must stay 400 x 300, both as the window reports it and as
    // the server has it, whatever the frame now looks like.
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].apply(window);
        EXPECT_TRUE(Settle(window)) << "step " << i;
        EXPECT_EQ(OS::IsWindowBordered(h), steps[i].bordered) << "step " << i;
        EXPECT_EQ(OS::IsWindowResizable(h), steps[i].resizable) << "step " << i;
        int32_t width = 0, height = 0;
        window.GetClientSize(width, height);
        EXPECT_EQ(width, 400) << "step " << i;
        EXPECT_EQ(height, 300) << "step " << i;
        const XGeometry g = GeometryOf(window);
        EXPECT_EQ(g.width, 400) << "step " << i;
        EXPECT_EQ(g.height, 300) << "step " << i;
    }
    // The maximize box was turned off at step four and stays off through the decoration changes
    // that follow.
    EXPECT_FALSE(window.HasMaximizeBox());
}

TEST_F(PAL_Window, PositionClientSizeAndTopMost) {
    PAL::Window window(320, 200);
    window.SetVisible(true);
    EXPECT_TRUE(Settle(window));
    window.SetPosition(100, 50);
    EXPECT_TRUE(Settle(window));
    int32_t x = 0, y = 0;
    window.GetPosition(x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);

    window.SetClientSize(500, 260);  // keeps the top-left corner
    EXPECT_TRUE(Settle(window));
    const XGeometry g = GeometryOf(window);
    EXPECT_EQ(g.x, 100);
    EXPECT_EQ(g.y, 50);
    EXPECT_EQ(g.width, 500);
    EXPECT_EQ(g.height, 260);

    window.SetTopMost(true);
    // Top-most state is read back right away, with no events pumped in between.
    EXPECT_TRUE(OS::IsWindowTopMost(window.GetHandle()));
    window.SetTopMost(false);
    EXPECT_FALSE(OS::IsWindowTopMost(window.GetHandle()));
}

TEST_F(PAL_Window, IconComesFromTheIcoFileAtItsOwnSize) {
    // The process id in the folder name keeps parallel runs from writing into one another's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("pyrdon_icon_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Resources");
    WriteIcon((dir / "Resources" / "Game.ico").string(), 24);

    PAL::Window window(200, 100);
    // A backslashed path with a case that differs from the file on disk still has to reach
    // Resources/Game.ico.
    const std::string enginePath = dir.string() + "\\resources\\GAME.ICO";
    window.SetIcon(enginePath.c_str());
    // GetIcon gives back the path exactly as it was passed, not the resolved native one.
    EXPECT_EQ(window.GetIcon(), enginePath);
    std::string icon;
    EXPECT_TRUE(PumpUntil([&] {
        icon = Shell("xprop -id " + Id(window) + " _NET_WM_ICON");
        // xprop lists the icon's dimensions, so "24 x 24" shows that the file's own size was used.
        return icon.find("24 x 24") != std::string::npos;
    })) << icon.substr(0, 200);

    // A file that cannot be loaded keeps the icon and the call goes on.
    window.SetIcon((dir.string() + "\\missing.ico").c_str());
    EXPECT_EQ(window.GetIcon(), dir.string() + "\\missing.ico");
    // The 24 x 24 icon set earlier must still be on the window after the failed load.
    EXPECT_NE(Shell("xprop -id " + Id(window) + " _NET_WM_ICON").find("24 x 24"), std::string::npos);
    fs::remove_all(dir);
}

int g_closeCalls = 0;
bool g_cancelClose = false;
// Counts each call and cancels or allows the close according to the current case.
void OnClose(PAL::Window*, bool& cancel) {
    ++g_closeCalls;
    cancel = g_cancelClose;
}

TEST_F(PAL_Window, ClosingPostsTheQuitEventUnlessTheCallbackCancels) {
    struct Case {
        bool installCallback;
        bool cancel;
        bool quits;
    } cases[] = {{false, false, true}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        OS::FlushEvents();
        PAL::Window window(300, 200);
        window.SetVisible(true);
        EXPECT_TRUE(Settle(window));
        g_closeCalls = 0;
        g_cancelClose = c.cancel;
        if (c.installCallback) window.SetCloseCallback(&OnClose);

        // The request travels through the X server, so its effect is seen only once events are
        // pumped.
        ASSERT_TRUE(TestSupport::SendCloseRequest(OS::GetWindowNativeId(window.GetHandle())));
        bool quit = false;
        if (c.quits) {
            EXPECT_TRUE(PumpUntil([&] { return quit; }, &quit));
        } else {
            // Waiting for the callback first means the close request has arrived; the extra
            // pumping then gives a quit that was wrongly posted time to show up.
            EXPECT_TRUE(PumpUntil([&] { return g_closeCalls > 0; }, &quit));
            PumpAWhile();
            EXPECT_FALSE(quit);
            // True here means no quit event was waiting.
            EXPECT_TRUE(OS::PumpEvents());
        }
        EXPECT_EQ(g_closeCalls, c.installCallback ? 1 : 0);
        // Whether or not the close was cancelled, the window must keep its handle.
        EXPECT_NE(window.GetHandle(), nullptr);  // closing does not destroy the window
    }
}

struct Seen {
    std::vector<bool> shown;
    int paints = 0;
    int destroys = 0;
    std::vector<std::pair<int32_t, int32_t>> sizes;
} g_seen;

TEST_F(PAL_Window, CallbacksFollowTheWindowsEvents) {
    // Clears anything recorded by an earlier run, since the callbacks write to this global.
    g_seen = Seen();
    {
        PAL::Window window(300, 200);
        window.SetShownCallback([](PAL::Window*, bool shown) { g_seen.shown.push_back(shown); });
        window.SetPaintCallback([](PAL::Window*) { ++g_seen.paints; });
        window.SetSizingCallback([](PAL::Window*, int32_t w, int32_t h) { g_seen.sizes.push_back({w, h}); });
        window.SetDestroyCallback([](PAL::Window*) { ++g_seen.destroys; });

        window.SetVisible(true);
        // Showing the window must give one shown(true) and at least one paint.
        EXPECT_TRUE(PumpUntil([] { return !g_seen.shown.empty() && g_seen.paints > 0; }));
        EXPECT_EQ(g_seen.shown, std::vector<bool>{true});

        // A resize from outside, as a user's drag ends.
        Shell("xdotool windowsize " + Id(window) + " 360 240");
        // The sizing callback reports the new client size once the outside resize has reached the
        // platform.
        EXPECT_TRUE(PumpUntil([] { return !g_seen.sizes.empty(); }));
        // The guard keeps back() off an empty vector when the wait above timed out.
        if (!g_seen.sizes.empty()) {
            EXPECT_EQ(g_seen.sizes.back(), (std::pair<int32_t, int32_t>{360, 240}));
        }

        window.SetVisible(false);
        EXPECT_TRUE(PumpUntil([] { return g_seen.shown.size() == 2; }));
        EXPECT_EQ(g_seen.shown, (std::vector<bool>{true, false}));

        // Destory fires the destroy callback at once, without pumping events, and clears the
        // handle.
        window.Destory();
        EXPECT_EQ(window.GetHandle(), nullptr);
        EXPECT_EQ(g_seen.destroys, 1);
        window.Destory();  // a second time does nothing
        window.SetTitle("after");
        window.SetVisible(true);
        // After the window is destroyed the title is still kept on the object, though there is no
        // native window to show it.
        EXPECT_EQ(window.GetTitle(), "after");
    }
    // Leaving the scope must not fire the destroy callback a second time.
    EXPECT_EQ(g_seen.destroys, 1);
}

TEST_F(PAL_Window, MultisamplingIsFixedWhenTheWindowIsCreated) {
    // The sample count is a global setting read when a window is created, so it is reset to 0
    // before the plain window is made.
    PAL::SetWindowMultisample(4);
    PAL::Window multisampled(100, 100);
    PAL::SetWindowMultisample(0);
    PAL::Window plain(100, 100);
    EXPECT_EQ(OS::GetWindowMultisample(multisampled.GetHandle()), 4);  // Mesa offers 4 samples
    EXPECT_EQ(OS::GetWindowMultisample(plain.GetHandle()), 0);
    EXPECT_TRUE(plain.SetPixelFormat(3));
    EXPECT_EQ(plain.GetPixelFormat(), 3);
    plain.Destory();
    // Destroying the window clears its pixel format back to 0.
    EXPECT_EQ(plain.GetPixelFormat(), 0);
}

}  // namespace
