// The game executable run as a user runs it: its window opens, takes the
// title "Pyrdon" once the first level is built, shows the title menu, and
// closing it ends the process with exit code 0; worked with the mouse, its
// menus lead to the level selection, back, to the credits and out.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "Game_Process.h"
#include "support/TestSupport_X11.h"

namespace {

// What the title menu shows over the whole window: its logo (two frames)
// above its background picture, each in a colour of its own that no other
// level shows, shaded lighter or darker towards the edges.
struct Colour {
    int red, green, blue;
};
[[maybe_unused]] constexpr Colour MENU_COLOURS[] = {{200, 40, 40}, {240, 150, 30}, {30, 50, 150}};

using GameTest::GameProcess;
using GameTest::PollFor;
using GameTest::Shell;

// The waits for what the game shows or does only guard against a hang: a
// starved machine may space the game's frames by a second and more.
constexpr std::chrono::seconds HANG(180);

// A pixel of the colour at some brightness: each channel the colour's times
// one factor, within a few steps.
[[maybe_unused]] bool ShadeOf(const TestSupport::WindowPixel& p, const Colour& c) {
    const int strongest = std::max({c.red, c.green, c.blue});
    const int seen = strongest == c.red ? p.red : strongest == c.green ? p.green : p.blue;
    const double k = static_cast<double>(seen) / strongest;
    const auto near = [k](int channel, int base) { return std::abs(channel - k * base) <= 12.0; };
    return k > 0.4 && k < 1.4 && near(p.red, c.red) && near(p.green, c.green) && near(p.blue, c.blue);
}

// The game's shown window with its title, or 0. The renderer briefly owns a
// hidden helper window too: only the shown one is the game's.
[[maybe_unused]] uint64_t FindWindow(GameProcess& game) {
    const std::string window = Shell("xdotool search --onlyvisible --pid " + std::to_string(game.Id()) +
                                     " --name '^Pyrdon$' 2>/dev/null | head -n 1");
    char* end = nullptr;
    const uint64_t id = std::strtoull(window.c_str(), &end, 10);
    return end && *end == '\0' ? id : 0;
}

// Sends one close request and waits for the game to end; a generous bound,
// so a machine under load is not mistaken for a game that ignores it.
[[maybe_unused]] bool CloseAndWait(GameProcess& game, uint64_t id, int& status) {
    EXPECT_TRUE(TestSupport::SendCloseRequest(id));
    return PollFor(HANG, [&] { return game.HasEnded(status); });
}

// Each test runs the game (where it is built and a display is there) and
// starts once its window has shown.
class Game : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef PYRDON_PATH
        GTEST_SKIP() << "the game executable is not built (PYRDON_GAME is off)";
#else
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
        game = std::make_unique<GameProcess>(PYRDON_PATH);
        ASSERT_GT(game->Id(), 0);
        PollFor(HANG, [&] { return game->HasEnded(status) || (window = FindWindow(*game)) != 0; });
        ASSERT_FALSE(game->HasEnded(status)) << "the game ended before its window opened, status " << status;
        ASSERT_NE(window, 0u) << "the game's window did not open";
#endif
    }

    std::unique_ptr<GameProcess> game;
    uint64_t window = 0;
    int status = 0;
};

TEST_F(Game, TheTitleMenuShowsUnderItsTitleAndClosingTheWindowExitsWithZero) {
    std::string title;
    EXPECT_TRUE(PollFor(HANG, [&] {
        title = Shell("xprop -id " + std::to_string(window) + " WM_NAME");
        return title.find("\"Pyrdon\"") != std::string::npos;
    })) << title;
    TestSupport::WindowPixel seen{-1, -1, -1};
    const bool menu = PollFor(HANG, [&] {
        if (const uint64_t again = FindWindow(*game)) window = again;
        for (const auto& [x, y] : {std::pair{100, 100}, std::pair{1180, 100}, std::pair{100, 620}, std::pair{1180, 620}}) {
            auto pixel = TestSupport::ReadWindowPixel(window, x, y);
            if (!pixel) return false;
            seen = *pixel;
            bool known = false;
            for (const Colour& c : MENU_COLOURS) known = known || ShadeOf(seen, c);
            if (!known) return false;
        }
        return true;
    });
    EXPECT_TRUE(menu) << "last pixel seen " << seen.red << ", " << seen.green << ", " << seen.blue;

    ASSERT_TRUE(CloseAndWait(*game, window, status)) << "closing the window did not end the game";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A close request that comes the moment the window shows with its title,
// before the game may have run a frame, is not lost: the game still ends
// with 0.
TEST_F(Game, ACloseRequestAsSoonAsTheWindowShowsEndsTheGame) {
    ASSERT_TRUE(CloseAndWait(*game, window, status)) << "an early close request did not end the game";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ------------------------------------------------------------ the menus

// The pictures the menus are told apart by (their colours are the assets'
// own; shades of each count as the colour).
constexpr Colour MENU_BACKGROUND{30, 50, 150};
constexpr Colour PANEL{40, 140, 70};
constexpr Colour CREDITS{30, 150, 150};
[[maybe_unused]] constexpr Colour PALETTE[] = {{200, 40, 40}, {240, 150, 30}, MENU_BACKGROUND, PANEL, CREDITS};

// What a screenshot of the window shows, on a grid of 16 x 9 points: the
// share of the points in each colour of the palette (none when the window
// cannot be read).
struct Shares {
    double of[std::size(PALETTE)] = {};
    bool read = false;
    double Of(const Colour& c) const {
        for (size_t i = 0; i < std::size(PALETTE); ++i)
            if (PALETTE[i].red == c.red && PALETTE[i].green == c.green && PALETTE[i].blue == c.blue) return of[i];
        return 0.0;
    }
    // The colour most points show.
    const Colour* Dominant() const {
        size_t best = 0;
        for (size_t i = 1; i < std::size(PALETTE); ++i)
            if (of[i] > of[best]) best = i;
        return read && of[best] > 0.0 ? &PALETTE[best] : nullptr;
    }
};

[[maybe_unused]] Shares Screenshot(uint64_t window) {
    Shares shares;
    int total = 0;
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 16; ++column) {
            auto pixel = TestSupport::ReadWindowPixel(window, 40 + column * 80, 40 + row * 80);
            if (!pixel) return shares;
            ++total;
            for (size_t i = 0; i < std::size(PALETTE); ++i)
                if (ShadeOf(*pixel, PALETTE[i])) shares.of[i] += 1.0;
        }
    for (double& share : shares.of) share /= total;
    shares.read = true;
    return shares;
}

// A click as a hand makes it at a pixel of the window (from the top left):
// the pointer comes to rest there for some frames, then the button is held
// for some frames, so that the game samples both.
[[maybe_unused]] void ClickAt(uint64_t window, int x, int y) {
    const std::string id = std::to_string(window);
    Shell("xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shell("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Shell("xdotool mouseup 1");
}

// The title menu, then "start" (world (-78, 87) at pixel (562, 272)) to the
// level selection, its "back" to the title menu, "credit" to the credits,
// their "back", and "exit", which ends the game with 0.
TEST_F(Game, TheMenusLeadToTheLevelSelectionTheCreditsAndOut) {
    if (Shell("sh -c \"command -v xdotool\"").empty()) GTEST_SKIP() << "xdotool is not installed";
    const auto showsWithin = [&](const char* what, auto condition) {
        Shares seen;
        const bool shown = PollFor(HANG, [&] {
            if (const uint64_t again = FindWindow(*game)) window = again;
            seen = Screenshot(window);
            return seen.read && condition(seen);
        });
        EXPECT_TRUE(shown) << what << ": blue " << seen.Of(MENU_BACKGROUND) << ", green " << seen.Of(PANEL)
                           << ", teal " << seen.Of(CREDITS);
        return shown;
    };
    const auto titleMenu = [](const Shares& s) {
        const Colour* d = s.Dominant();
        return d && d != &PALETTE[3] && d != &PALETTE[4] && s.Of(PANEL) == 0.0;
    };
    // The panel stands over a good part of the window once it has slid in.
    const auto levelSelection = [](const Shares& s) { return s.Of(PANEL) >= 0.25 && s.Of(MENU_BACKGROUND) >= 0.3; };
    const auto credits = [](const Shares& s) { return s.Dominant() == &PALETTE[4]; };

    // A click the game did not sample (a slow frame on a busy machine) is
    // made again, but only while the screen it was made on still shows.
    const auto clickUntil = [&](int x, int y, auto before, const char* what, auto after) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            ClickAt(window, x, y);
            Shares seen;
            const bool shown = PollFor(std::chrono::seconds(5), [&] {
                if (const uint64_t again = FindWindow(*game)) window = again;
                seen = Screenshot(window);
                return seen.read && after(seen);
            });
            if (shown) return true;
            if (!(seen.read && before(seen))) return showsWithin(what, after);
        }
        return showsWithin(what, after);
    };

    ASSERT_TRUE(showsWithin("the title menu", titleMenu));
    ASSERT_TRUE(clickUntil(562, 272, titleMenu, "the level selection", levelSelection));
    ASSERT_TRUE(clickUntil(132, 425, levelSelection, "the title menu again", titleMenu));  // "back", world (-508, -65)
    EXPECT_EQ(Screenshot(window).Dominant(), &PALETTE[2]) << "the logo is seen only once";
    ASSERT_TRUE(clickUntil(561, 539, titleMenu, "the credits", credits));  // "credit", world (-79, -179)
    // The credits' "back", world (-447, -209).
    ASSERT_TRUE(clickUntil(193, 569, credits, "the title menu from the credits", titleMenu));
    bool ended = false;
    for (int attempt = 0; attempt < 8 && !ended; ++attempt) {
        ClickAt(window, 562, 657);  // "exit", world (-78, -297)
        ended = PollFor(std::chrono::seconds(5), [&] { return game->HasEnded(status); });
    }
    ASSERT_TRUE(ended || PollFor(HANG, [&] { return game->HasEnded(status); }))
        << "exit did not end the game";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
