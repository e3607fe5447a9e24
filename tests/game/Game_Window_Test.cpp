// The game executable run as a user runs it: its window opens with the
// game's title, shows the level's clear colour, and closing it ends the
// process with exit code 0.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/TestSupport_X11.h"

namespace {

// The stand-in level's clear colour, (0.05, 0.07, 0.12) in 8-bit channels.
[[maybe_unused]] constexpr int CLEAR_RED = 13;
[[maybe_unused]] constexpr int CLEAR_GREEN = 18;
[[maybe_unused]] constexpr int CLEAR_BLUE = 31;

[[maybe_unused]] std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Polls until the condition holds or the time is up; answers whether it held.
template <class Condition>
bool PollFor(std::chrono::seconds limit, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

[[maybe_unused]] bool Near(int a, int b) { return a >= b - 2 && a <= b + 2; }

TEST(Game, TheWindowShowsTheLevelsClearColourAndClosingItExitsWithZero) {
#ifndef PYRDON_PATH
    GTEST_SKIP() << "the game executable is not built (PYRDON_GAME is off)";
#else
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    const pid_t game = ::fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        ::execl(PYRDON_PATH, PYRDON_PATH, static_cast<char*>(nullptr));
        ::_exit(127);
    }

    // Whatever ends the test, the game does not outlive it.
    struct Reaper {
        pid_t pid;
        bool reaped = false;
        ~Reaper() {
            if (reaped) return;
            ::kill(pid, SIGKILL);
            int ignored = 0;
            ::waitpid(pid, &ignored, 0);
        }
    } reaper{game};

    // The renderer briefly owns a hidden helper window too: only the shown
    // one is the game's. Each look-up is bounded, so a stuck tool cannot
    // hold the test.
    std::string window;
    auto findWindow = [&] {
        window = Shell("timeout 5 xdotool search --onlyvisible --pid " + std::to_string(game) +
                       " --name '^Pyrdon$' 2>/dev/null | head -n 1");
        return !window.empty();
    };
    int status = 0;
    if (!PollFor(std::chrono::seconds(20), findWindow)) FAIL() << "the game's window did not open";
    uint64_t id = std::stoull(window);

    TestSupport::WindowPixel seen{-1, -1, -1};
    const bool cleared = PollFor(std::chrono::seconds(10), [&] {
        if (findWindow()) id = std::stoull(window);
        for (const auto& [x, y] : {std::pair{10, 10}, std::pair{640, 360}, std::pair{1270, 710}}) {
            auto pixel = TestSupport::ReadWindowPixel(id, x, y);
            if (!pixel) return false;
            seen = *pixel;
            if (!Near(seen.red, CLEAR_RED) || !Near(seen.green, CLEAR_GREEN) || !Near(seen.blue, CLEAR_BLUE)) return false;
        }
        return true;
    });
    EXPECT_TRUE(cleared) << "last pixel seen " << seen.red << ", " << seen.green << ", " << seen.blue;

    EXPECT_TRUE(TestSupport::SendCloseRequest(id));
    const bool ended = PollFor(std::chrono::seconds(30), [&] { return ::waitpid(game, &status, WNOHANG) == game; });
    if (!ended) FAIL() << "closing the window did not end the game";
    reaper.reaped = true;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
