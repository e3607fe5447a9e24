// The game executable on desktops other than the test display, as users meet
// them: no display at all or one that does not answer, an X server without
// OpenGL, screens of another size than the game's 1280 x 720, a closed
// terminal, and a copy of the program without its Resources folder. Each case
// runs the game as a child process, on an X server of its own where it needs
// one, and waits for what it shows or does only within bounds against a hang.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Game_Process.h"
#include "support/TestSupport_TempFolder.h"
#include "support/TestSupport_X11.h"
#include "support/TestSupport_XServer.h"

namespace {

using GameTest::GameProcess;
using GameTest::PollFor;
using GameTest::ProcessOptions;
using GameTest::Shell;
using TestSupport::XServer;

// Waits for what the game shows or does only guard against a hang: a starved
// machine may space the game's frames by a second and more.
constexpr std::chrono::seconds HANG(120);
// A refusal comes before anything is shown; a game that runs on instead is
// given this long before it counts as running.
constexpr std::chrono::seconds REFUSAL(60);

// How each case runs the game: on that display (none where it is null), its
// standard error kept in a file to be read back and its other streams on
// /dev/null.
ProcessOptions OnDisplay(const char* display) {
    ProcessOptions options;
    options.environment = TestSupport::EnvironmentOnDisplay(display);
    options.keepErrors = true;
    options.quiet = true;
    return options;
}

std::string GamePath() {
#ifdef PYRDON_PATH
    return PYRDON_PATH;
#else
    return std::string();
#endif
}

// The lines of the text that are not the system's own chatter (SDL's
// runtime-directory warning, OpenAL's).
std::vector<std::string> OwnLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("pyrdon:", 0) == 0 || line.rfind("Error:", 0) == 0) lines.push_back(line);
    return lines;
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        if (GamePath().empty()) GTEST_SKIP() << "the game executable is not built (PYRDON_GAME is off)";
        if (Shell("sh -c \"command -v Xvfb\"").empty()) GTEST_SKIP() << "Xvfb is not installed";
    }
};

// ------------------------------------------------------------ refusals

struct NoDisplayCase {
    const char* name;
    const char* display;  // null: DISPLAY unset
};

// No display that opens: unset, a local server that is not running, a host
// that does not resolve. Standing in for the missing display with SDL's
// offscreen driver would run the game where no one sees it.
TEST_F(Desktop, WithoutADisplayTheGameSaysSoOnOneLineAndExitsAtOnce) {
    // A display number no server listens on.
    int unused = 87;
    while (unused < 500 && (::access(("/tmp/.X11-unix/X" + std::to_string(unused)).c_str(), F_OK) == 0 ||
                            ::access(("/tmp/.X" + std::to_string(unused) + "-lock").c_str(), F_OK) == 0))
        ++unused;
    const std::string notRunning = ":" + std::to_string(unused);
    const NoDisplayCase cases[] = {
        {"DISPLAY unset", nullptr},
        {"a server that is not running", notRunning.c_str()},
        {"a host that does not resolve", "no-such-host.invalid:0"},
    };
    for (const NoDisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameProcess game(GamePath(), OnDisplay(c.display));
        ASSERT_TRUE(game.EndsWithin(REFUSAL)) << "the game still runs without a display";
        EXPECT_NE(game.ExitCode(), 0) << "status " << game.Status();
        const std::vector<std::string> lines = OwnLines(game.Errors());
        ASSERT_EQ(lines.size(), 1u) << game.Errors();
        EXPECT_NE(lines[0].find("no display could be opened"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("DISPLAY"), std::string::npos) << lines[0];
    }
}

// A copy of the program without the Resources folder beside it is refused
// before its window opens, naming the folder it looked in.
TEST_F(Desktop, WithoutItsResourcesFolderTheGameNamesTheFolderAndExits) {
    XServer server("1280x720x24");
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    TestSupport::TempFolder folder;
    const std::string copy = folder.File("pyrdon");
    {
        std::ifstream in(GamePath(), std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);
    GameProcess game(copy, OnDisplay(server.Name().c_str()));
    ASSERT_TRUE(game.EndsWithin(REFUSAL)) << "the game still runs without its resources";
    EXPECT_NE(game.ExitCode(), 0) << "status " << game.Status();
    const std::vector<std::string> lines = OwnLines(game.Errors());
    ASSERT_EQ(lines.size(), 1u) << game.Errors();
    EXPECT_NE(lines[0].find(folder.File("Resources")), std::string::npos) << lines[0];
}

// ------------------------------------------------------------ ends

// The game's shown window on its server, or 0.
uint64_t FindWindow(const XServer& server, GameProcess& game) { return server.FindWindow("^Pyrdon$", game.Id()); }

// A closed terminal sends SIGHUP: the game shuts down as it does on SIGTERM
// and exits with 0.
TEST_F(Desktop, AHangUpEndsTheGameThroughItsShutDownWithZero) {
    XServer server("1280x720x24");
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    GameProcess game(GamePath(), OnDisplay(server.Name().c_str()));
    ASSERT_TRUE(PollFor(HANG, [&] { return game.HasEnded() || FindWindow(server, game) != 0; }));
    ASSERT_FALSE(game.HasEnded()) << game.Errors();
    game.Signal(SIGHUP);
    ASSERT_TRUE(game.EndsWithin(HANG)) << "the game did not end on SIGHUP";
    EXPECT_TRUE(WIFEXITED(game.Status())) << "ended by signal " << WTERMSIG(game.Status());
    EXPECT_EQ(game.ExitCode(), 0);
}

// An X server without OpenGL: the report names SDL's reason why the window
// could not be made, reaches the terminal as well as the box, and SIGTERM
// ends the process while the box is shown, with the report's exit code.
TEST_F(Desktop, AFatalPlatformErrorNamesItsRealCauseOnTheTerminalAndSigtermEndsTheBox) {
    XServer server("1280x720x24", false);
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    // A session of its own: whatever the game starts is found after it ends.
    ProcessOptions options = OnDisplay(server.Name().c_str());
    options.ownSession = true;
    GameProcess game(GamePath(), options);
    ASSERT_TRUE(PollFor(HANG, [&] { return game.HasEnded() || !OwnLines(game.Errors()).empty(); }))
        << "no report on the terminal";
    const std::string errors = game.Errors();
    const std::vector<std::string> lines = OwnLines(errors);
    ASSERT_FALSE(lines.empty()) << errors;
    EXPECT_EQ(lines[0].rfind("Error: The \"", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("function failed with error 1: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("GLX"), std::string::npos) << "not the window's own failure: " << lines[0];
    EXPECT_EQ(lines[0].find("no window to draw into"), std::string::npos) << lines[0];
    EXPECT_NE(errors.find("Enclosing Function: "), std::string::npos) << errors;
    // The box shows on the display; the game waits for it. SIGTERM goes to
    // the game's process alone, as a task manager sends it.
    ASSERT_TRUE(PollFor(HANG, [&] { return game.HasEnded() || server.HasWindowNamed("Error"); }));
    ASSERT_FALSE(game.HasEnded()) << "the game ended without its box: status " << game.Status();
    game.Signal(SIGTERM);
    ASSERT_TRUE(game.EndsWithin(HANG)) << "SIGTERM did not end the game while its error box was shown";
    EXPECT_EQ(game.ExitCode(), 1) << "status " << game.Status();
    // Neither the box nor a process of the game stays behind.
    EXPECT_TRUE(PollFor(HANG, [&] { return !server.HasWindowNamed("Error"); }))
        << "the error box is still shown after the game ended";
    EXPECT_TRUE(PollFor(HANG, [&] { return TestSupport::SessionMembers(game.Id()).empty(); }))
        << TestSupport::SessionMembers(game.Id()).size() << " processes of the game are left";
}

// ------------------------------------------------------------ a screen of another size

struct Colour {
    int red, green, blue;
};
// The title menu: its logo (two frames) over its background picture, each in
// a colour of its own, shaded towards the edges; the level selection's panel.
constexpr Colour MENU_COLOURS[] = {{200, 40, 40}, {240, 150, 30}, {30, 50, 150}};
constexpr Colour PANEL{40, 140, 70};

bool ShadeOf(const TestSupport::WindowPixel& p, const Colour& c) {
    const int strongest = std::max({c.red, c.green, c.blue});
    const int seen = strongest == c.red ? p.red : strongest == c.green ? p.green : p.blue;
    const double k = static_cast<double>(seen) / strongest;
    const auto near = [k](int channel, int base) { return std::abs(channel - k * base) <= 12.0; };
    return k > 0.4 && k < 1.4 && near(p.red, c.red) && near(p.green, c.green) && near(p.blue, c.blue);
}

bool MenuColour(const TestSupport::WindowPixel& p) {
    for (const Colour& c : MENU_COLOURS)
        if (ShadeOf(p, c)) return true;
    return false;
}

bool Black(const TestSupport::WindowPixel& p) { return p.red <= 8 && p.green <= 8 && p.blue <= 8; }

struct ScreenCase {
    const char* screen;  // Xvfb's screen
    int width, height;   // its size
    // Where the 1280 x 720 frame shows, from the top-left corner.
    int frameX, frameY, frameWidth, frameHeight;
};

// The window pixel (from the top left) that shows a pixel of the frame.
std::pair<int, int> Shown(const ScreenCase& c, int x, int y) {
    return {c.frameX + static_cast<int>((x + 0.5) * c.frameWidth / 1280.0),
            c.frameY + static_cast<int>((y + 0.5) * c.frameHeight / 720.0)};
}

class ScaledFrame : public Desktop, public ::testing::WithParamInterface<ScreenCase> {};

// On a screen without a 1280 x 720 mode the game's full-screen window takes
// the screen's size; its frame fills the window with its aspect kept, centred,
// black bands where the aspects differ; and a click on a menu button through
// the scaled picture presses that button.
TEST_P(ScaledFrame, FillsTheWindowAndClicksLandOnWhatIsDrawn) {
    const ScreenCase& c = GetParam();
    XServer server(c.screen);
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    const char* display = server.Name().c_str();
    GameProcess game(GamePath(), OnDisplay(display));
    uint64_t window = 0;
    ASSERT_TRUE(PollFor(HANG, [&] { return game.HasEnded() || (window = FindWindow(server, game)) != 0; }));
    ASSERT_FALSE(game.HasEnded()) << game.Errors();

    const std::string geometry = Shell("env DISPLAY=" + server.Name() + " xwininfo -id " + std::to_string(window));
    EXPECT_NE(geometry.find("Width: " + std::to_string(c.width)), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Height: " + std::to_string(c.height)), std::string::npos) << geometry;

    // The title menu over the whole frame: the four points Game_Window's test
    // reads at the window's own size, where this window shows them.
    TestSupport::WindowPixel seen{-1, -1, -1};
    const auto pixel = [&](std::pair<int, int> at) {
        auto p = TestSupport::ReadWindowPixel(window, at.first, at.second, display);
        seen = p ? *p : TestSupport::WindowPixel{-1, -1, -1};
        return p;
    };
    const bool menu = PollFor(HANG, [&] {
        if (const uint64_t again = FindWindow(server, game)) window = again;
        for (const auto& [x, y] : {std::pair{100, 100}, std::pair{1180, 100}, std::pair{100, 620}, std::pair{1180, 620}}) {
            auto p = pixel(Shown(c, x, y));
            if (!p || !MenuColour(*p)) return false;
        }
        return true;
    });
    ASSERT_TRUE(menu) << "last pixel seen " << seen.red << ", " << seen.green << ", " << seen.blue;

    // The bands, where there are any, stay black; the frame's edge rows and
    // columns are drawn.
    if (c.frameY > 0) {
        for (int y : {0, c.frameY - 1, c.frameY + c.frameHeight, c.height - 1}) {
            auto p = pixel({c.width / 2, y});
            ASSERT_TRUE(p);
            EXPECT_TRUE(Black(*p)) << "band row " << y << ": " << p->red << ", " << p->green << ", " << p->blue;
        }
    }
    if (c.frameX > 0) {
        for (int x : {0, c.frameX - 1, c.frameX + c.frameWidth, c.width - 1}) {
            auto p = pixel({x, c.height / 2});
            ASSERT_TRUE(p);
            EXPECT_TRUE(Black(*p)) << "band column " << x << ": " << p->red << ", " << p->green << ", " << p->blue;
        }
    }
    for (const auto& at : {std::pair{c.frameX + 2, c.height / 2}, std::pair{c.frameX + c.frameWidth - 3, c.height / 2},
                           std::pair{c.width / 2, c.frameY + 2}, std::pair{c.width / 2, c.frameY + c.frameHeight - 3}}) {
        auto p = pixel(at);
        ASSERT_TRUE(p);
        EXPECT_FALSE(Black(*p)) << "frame edge at " << at.first << ", " << at.second << " is black";
    }

    // "start" (frame pixel (562, 272)) leads to the level selection, whose
    // panel then covers a good part of the frame.
    const auto panelShare = [&] {
        int panel = 0, total = 0;
        for (int row = 0; row < 9; ++row)
            for (int column = 0; column < 16; ++column) {
                auto p = pixel(Shown(c, 40 + column * 80, 40 + row * 80));
                if (!p) return 0.0;
                ++total;
                if (ShadeOf(*p, PANEL)) ++panel;
            }
        return static_cast<double>(panel) / total;
    };
    const auto [startX, startY] = Shown(c, 562, 272);
    const std::string id = std::to_string(window);
    bool selection = false;
    for (int attempt = 0; attempt < 8 && !selection; ++attempt) {
        // A click as a hand makes it: the pointer rests, then the button is
        // held for some frames; made again when a busy game missed it.
        Shell("env DISPLAY=" + server.Name() + " xdotool mousemove --window " + id + " " + std::to_string(startX) +
              " " + std::to_string(startY));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Shell("env DISPLAY=" + server.Name() + " xdotool mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        Shell("env DISPLAY=" + server.Name() + " xdotool mouseup 1");
        selection = PollFor(std::chrono::seconds(5), [&] { return panelShare() >= 0.25; });
    }
    EXPECT_TRUE(selection || PollFor(HANG, [&] { return panelShare() >= 0.25; }))
        << "the click on \"start\" through the scaled picture did not lead to the level selection";

    game.Signal(SIGTERM);
    ASSERT_TRUE(game.EndsWithin(HANG));
    EXPECT_EQ(game.ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScaledFrame,
                         ::testing::Values(
                             // Wider by the same aspect: scaled by 1.5, no bands.
                             ScreenCase{"1920x1080x24", 1920, 1080, 0, 0, 1920, 1080},
                             // 4:3: scaled by a half, bands of 60 rows above and below.
                             ScreenCase{"640x480x24", 640, 480, 0, 60, 640, 360}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             return std::string(info.param.screen).substr(0, std::string(info.param.screen).rfind('x'));
                         });

}  // namespace
