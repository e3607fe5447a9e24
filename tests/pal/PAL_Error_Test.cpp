#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "os/OS_Error.h"
#include "os/OS_Events.h"
#include "os/OS_FileSystem.h"
#include "os/OS_MessageBox.h"
#include "pal/PAL_Error.h"
#include "support/TestSupport_ChildProcess.h"
#include "support/TestSupport_MessageBoxes.h"
#include "support/TestSupport_XServer.h"

namespace {

// Every test leaves the hook installed so that no real box can block a run.
class PAL_Error : public ::testing::Test {
protected:
    TestSupport::MessageBoxRecorder boxes;
    std::vector<OS::MessageBoxRequest>& requests = boxes.requests;
    int32_t& answer = boxes.answer;
};

std::string EscapeRegex(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

// In the dying child: the report goes to standard error, where the death test
// reads it, and the box is answered with OK.
void PrintReportsToStandardError() {
    OS::SetMessageBoxHook([](const OS::MessageBoxRequest& request) {
        const bool errorBox = request.caption == "Error" && request.icon == OS::MessageBoxIcon::Error &&
                              request.buttons.size() == 1 && request.buttons[0].code == OS::kMessageBoxOK;
        std::fprintf(stderr, "[%s]<<%s>>", errorBox ? "error box" : "other box", request.text.c_str());
        return OS::kMessageBoxOK;
    });
}

void FailAStat() {
    PrintReportsToStandardError();
    PAL::SetErrorContext("stat", "Game::LoadSettings", 41, "Game_Settings");
    const bool failed = OS::GetFileAttributes("\\no\\such\\settings.ini") == OS::kInvalidAttributes;
    PAL::CheckWin32Error(failed);
    std::exit(100);  // not reached
}

void FailWithCode(int32_t code) {
    PrintReportsToStandardError();
    PAL::SetErrorContext("SetPixelFormat", "Renderer::Test", 9, "Internal_Test");
    OS::SetLastError(code, "Invented failure");
    PAL::CheckWin32Error(true);
    std::exit(100);
}

TEST_F(PAL_Error, FailedCallShowsTheReportAndEndsTheProcessWithItsCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string report =
        "The \"stat\" function failed with error 2: No such file or directory\n"
        "Enclosing Function: Game::LoadSettings\nFile: Game_Settings\nLine: 42";
    EXPECT_EXIT(FailAStat(), ::testing::ExitedWithCode(2), EscapeRegex("[error box]<<" + report + ">>"));
}

// In a dying child: boxes stay up, as no one answers them; the signal (none
// when 0) comes while one is shown. A box waited out to its bound ends the
// child with 99.
void ShowBoxesNoOneAnswers(int signalWhileShown) {
    OS::SetMessageBoxHook([signalWhileShown](const OS::MessageBoxRequest&) {
        if (signalWhileShown != 0) ::kill(::getpid(), signalWhileShown);
        for (int i = 0; i < 200; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::_Exit(99);
        return OS::kMessageBoxOK;
    });
}

// In the dying child, started as a game is (the events, which make SIGTERM a
// quit event, running): the box stays up, and SIGTERM comes meanwhile.
void FailWhileTheBoxIsShownAndSigtermComes() {
    OS::FlushEvents();
    ShowBoxesNoOneAnswers(SIGTERM);
    PAL::SetErrorContext("wglCreateContext", "Renderer::Test", 9, "Internal_Test");
    OS::SetLastError(3, "the window could not be made: no visual");
    PAL::CheckWin32Error(true);
    std::exit(100);
}

TEST_F(PAL_Error, TheReportReachesStandardErrorAndSigtermEndsTheProcessWhileTheBoxIsShown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string report =
        "Error: The \"wglCreateContext\" function failed with error 3: the window could not be made: no visual\n"
        "Enclosing Function: Renderer::Test\nFile: Internal_Test\nLine: 10\n";
    EXPECT_EXIT(FailWhileTheBoxIsShownAndSigtermComes(), ::testing::ExitedWithCode(3), "^" + EscapeRegex(report));
}

// In the dying child, started as a game is: a quit signal comes before the
// failure, and the game may or may not have taken its quit event since (a
// failure in the shut-down the quit started). A box shown all the same would
// wait for a click.
void FailAfterAQuitSignal(int number, bool quitTaken) {
    OS::FlushEvents();
    ShowBoxesNoOneAnswers(0);
    ::kill(::getpid(), number);
    if (quitTaken && OS::PumpEvents()) std::_Exit(98);  // the signal made no quit event
    PAL::SetErrorContext("glXCreateContext", "Renderer::Test", 9, "Internal_Test");
    OS::SetLastError(7, "no visual");
    PAL::CheckWin32Error(true);
    std::exit(100);
}

TEST_F(PAL_Error, AQuitSignalBeforeTheBoxEndsTheProcessWithTheReportsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string report =
        "Error: The \"glXCreateContext\" function failed with error 7: no visual\n"
        "Enclosing Function: Renderer::Test\nFile: Internal_Test\nLine: 10\n";
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        for (bool quitTaken : {false, true}) {
            SCOPED_TRACE(std::string(strsignal(number)) + (quitTaken ? ", its quit event taken" : ""));
            EXPECT_EXIT(FailAfterAQuitSignal(number, quitTaken), ::testing::ExitedWithCode(7),
                        "^" + EscapeRegex(report));
        }
    }
}

TEST_F(PAL_Error, ExitStatusIsNeverSuccess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A code whose low 8 bits are 0 would exit as success.
    EXPECT_EXIT(FailWithCode(256), ::testing::ExitedWithCode(1), "error 256: Invented failure");
    EXPECT_EXIT(FailWithCode(0x1FF), ::testing::ExitedWithCode(255), "error 511");
}

TEST_F(PAL_Error, NothingHappensWithoutAFailureOrAnErrorCode) {
    PAL::SetErrorContext("SwapBuffers", "Renderer::Present", 10, "Internal_Test");
    PAL::CheckWin32Error(false);
    PAL::CheckWin32Error(true);  // failed, but no code was set
    OS::SetLastError(5, "Access denied");
    PAL::CheckWin32Error(false);
    EXPECT_TRUE(requests.empty());

    PAL::SetErrorContext("x", "y", 1, "z");
    EXPECT_EQ(OS::GetLastError(), 0);  // the context clears the last error
    EXPECT_EQ(PAL::FormatErrorReport(7, "Text"),
              "The \"x\" function failed with error 7: Text\nEnclosing Function: y\nFile: z\nLine: 2");
}

TEST_F(PAL_Error, ALongReportIsNotCut) {
    const std::string longName(2000, 'f');
    PAL::SetErrorContext(longName.c_str(), "F", 1, "S");
    const std::string report = PAL::FormatErrorReport(3, std::string(1000, 'd'));
    EXPECT_NE(report.find(longName), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 7), "Line: 2");
}

TEST_F(PAL_Error, EveryButtonSetShowsItsButtonsAndAnswersEach) {
    struct Case {
        int32_t set;
        std::vector<int32_t> buttons;
    } cases[] = {
        {34, {32, 2}},          {66, {64, 2}},      {72, {0, 64, 8}},   {272, {256, 16}},
        {274, {256, 16, 2}},    {134, {2, 128, 4}}, {32, {32}},         {35, {32}},
        {0, {32}},              {-1, {32}},         {306, {32}},
    };
    for (const Case& c : cases) {
        for (int32_t chosen : c.buttons) {
            requests.clear();
            answer = chosen;
            EXPECT_EQ(PAL::ShowMessageBox("Caption", "Text", 1, c.set), chosen) << "set " << c.set;
            ASSERT_EQ(requests.size(), 1u);
            std::vector<int32_t> shown;
            for (const OS::MessageBoxButton& b : requests[0].buttons) shown.push_back(b.code);
            EXPECT_EQ(shown, c.buttons) << "set " << c.set;
            EXPECT_EQ(requests[0].caption, "Caption");
            EXPECT_EQ(requests[0].text, "Text");
            EXPECT_EQ(requests[0].defaultButton, 0u);
        }
    }
}

TEST_F(PAL_Error, AnAnswerThatNoButtonGivesCountsAsOK) {
    answer = OS::kMessageBoxNo;
    EXPECT_EQ(PAL::ShowMessageBox("C", "T", 3, 34), PAL::MessageBoxOK);
    answer = OS::kMessageBoxFailed;
    EXPECT_EQ(PAL::ShowMessageBox("C", "T", 3, 272), PAL::MessageBoxOK);
}

TEST_F(PAL_Error, IconKinds) {
    const OS::MessageBoxIcon expected[] = {OS::MessageBoxIcon::None,    OS::MessageBoxIcon::Information,
                                           OS::MessageBoxIcon::Warning, OS::MessageBoxIcon::Error,
                                           OS::MessageBoxIcon::Information, OS::MessageBoxIcon::None};
    for (int32_t kind = 0; kind <= 5; ++kind) {
        requests.clear();
        PAL::ShowMessageBox("C", "T", kind, 32);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].icon, expected[kind]) << "kind " << kind;
        EXPECT_EQ(requests[0].iconKind, kind);
    }
}

void AnswerWithoutDisplay() {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    OS::SetMessageBoxHook(nullptr);
    const int32_t answer = PAL::ShowMessageBox("Save Game", "Overwrite slot 1?", 4, 274);
    std::exit(answer == PAL::MessageBoxYes ? 7 : 9);
}

TEST_F(PAL_Error, WithoutADisplayTheTextGoesToStandardErrorAndTheDefaultAnswers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AnswerWithoutDisplay(), ::testing::ExitedWithCode(7), "Save Game: Overwrite slot 1\\?");
}

// The scan for a program's processes reads every process's stat file while
// processes on the machine come and go; one that ends between the open and
// the read is no member, and the scan goes on.
TEST(SessionScan, AProcessThatEndsAfterItsStatFileIsOpenedIsNoMember) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string path = "/proc/" + std::to_string(child) + "/stat";
    const int live = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int ended = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_GE(ended, 0);
    EXPECT_EQ(TestSupport::SessionOfStat(live), ::getsid(0));
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_EQ(TestSupport::SessionOfStat(ended), std::nullopt);
    ::close(live);
    ::close(ended);
    const std::vector<pid_t> members = TestSupport::SessionMembers(::getsid(0));
    EXPECT_NE(std::find(members.begin(), members.end(), ::getpid()), members.end());
    EXPECT_EQ(std::find(members.begin(), members.end(), child), members.end());
}

// ------------------------------------------------------------ on an X server

#ifdef PAL_FATAL_BOX_PATH
// Waits guard against a hang only: on a starved machine each step (the
// server starting, the box showing) has been seen to take some seconds.
constexpr std::chrono::seconds HANG(120);

// A program that fails as a game does (PAL_FatalBox_Main.cpp), run on an X
// server of the test's own where SDL's box shows, in a session of its own so
// that any process it leaves is found.
class PAL_ErrorBoxOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (TestSupport::Shell("sh -c 'command -v Xvfb && command -v xwininfo'").find("xwininfo") == std::string::npos)
            GTEST_SKIP() << "Xvfb or xwininfo is not installed";
        server = std::make_unique<TestSupport::XServer>("1024x768x24", true, HANG);
        ASSERT_FALSE(server->Name().empty()) << "Xvfb did not start";
    }

    // errorsTo: the program's standard error, where not a file of its own;
    // extra: variables added to its environment.
    std::unique_ptr<TestSupport::ChildProcess> Start(const char* argument, int errorsTo = -1,
                                                     const std::vector<std::string>& extra = {}) {
        TestSupport::ProcessOptions options;
        options.environment = TestSupport::EnvironmentOnDisplay(server->Name().c_str());
        options.environment->insert(options.environment->end(), extra.begin(), extra.end());
        options.keepErrors = errorsTo < 0;
        options.errorsTo = errorsTo;
        options.quiet = true;
        options.ownSession = true;
        if (argument) options.arguments.push_back(argument);
        return std::make_unique<TestSupport::ChildProcess>(PAL_FATAL_BOX_PATH, options);
    }

    // Once the program has ended: no box of it on the screen, no process of
    // it left.
    void ExpectNothingLeft(TestSupport::ChildProcess& program) {
        EXPECT_TRUE(TestSupport::PollFor(HANG, [&] { return !server->HasWindowNamed("Error"); }))
            << "the error box is still shown after its program ended";
        EXPECT_TRUE(TestSupport::PollFor(HANG, [&] { return TestSupport::SessionMembers(program.Id()).empty(); }))
            << TestSupport::SessionMembers(program.Id()).size() << " processes of the program are left";
    }

    std::unique_ptr<TestSupport::XServer> server;
};

const char* const REPORT = "Error: The \"glXCreateContext\" function failed with error 7: no visual";

// SIGTERM sent to the program's process alone, as a task manager or a
// service manager sends it, while its box is shown.
TEST_F(PAL_ErrorBoxOnX, SigtermToTheProcessAloneEndsItAndItsBox) {
    auto program = Start(nullptr);
    ASSERT_TRUE(TestSupport::PollFor(HANG, [&] { return program->HasEnded() || server->HasWindowNamed("Error"); }))
        << "no box was shown (SDL's X11 box needs the server's core fonts): " << program->Errors();
    ASSERT_FALSE(program->HasEnded()) << "status " << program->Status() << ": " << program->Errors();
    program->Signal(SIGTERM);
    ASSERT_TRUE(program->EndsWithin(HANG)) << "SIGTERM did not end the program while its box was shown";
    EXPECT_EQ(program->ExitCode(), 7) << "status " << program->Status();
    EXPECT_NE(program->Errors().find(REPORT), std::string::npos) << program->Errors();
    ExpectNothingLeft(*program);
}

// A quit signal that comes before the box: one signal ends the program, with
// the report's status, and no box shows.
TEST_F(PAL_ErrorBoxOnX, OneQuitSignalBeforeTheBoxEndsTheProgram) {
    for (const char* first : {"quit-first", "hang-up-first"}) {
        SCOPED_TRACE(first);
        auto program = Start(first);
        ASSERT_TRUE(program->EndsWithin(HANG)) << "the box waits although a quit came before it";
        EXPECT_EQ(program->ExitCode(), 7) << "status " << program->Status();
        EXPECT_NE(program->Errors().find(REPORT), std::string::npos) << program->Errors();
        ExpectNothingLeft(*program);
    }
}

// Whether the process is in a write to its standard error, waiting for room.
bool IsWritingToStandardError(pid_t pid) {
    const std::string call = TestSupport::Shell("cat /proc/" + std::to_string(pid) + "/syscall");
    return call.rfind(std::to_string(SYS_write) + " 0x2 ", 0) == 0;
}

// Started by a launcher or a pager that has stopped reading: standard error
// is a pipe already full, which no one reads. The report cannot be written,
// and one SIGTERM still ends the program with the report's status.
TEST_F(PAL_ErrorBoxOnX, AFullStandardErrorPipeKeepsNoQuitSignalFromEndingTheProgram) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    // Filled while the writer does not wait, then made to wait again, as the
    // program finds it.
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    const std::string block(4096, 'x');
    while (::write(ends[1], block.data(), block.size()) > 0) {
    }
    while (::write(ends[1], "x", 1) > 0) {
    }
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, 0), 0);

    auto program = Start(nullptr, ends[1]);
    ::close(ends[1]);
    // The failure is reached: the program waits on the pipe, or has given
    // the report up and shows its box.
    ASSERT_TRUE(TestSupport::PollFor(HANG, [&] {
        return program->HasEnded() || IsWritingToStandardError(program->Id()) || server->HasWindowNamed("Error");
    })) << "the program neither wrote its report nor showed its box";
    ASSERT_FALSE(program->HasEnded()) << "status " << program->Status();
    program->Signal(SIGTERM);
    EXPECT_TRUE(program->EndsWithin(HANG)) << "one SIGTERM did not end the program";
    EXPECT_EQ(program->ExitCode(), 7) << "status " << program->Status();
    ExpectNothingLeft(*program);
    ::close(ends[0]);
}

// The environment asks SDL to take the quit signals itself; the rule that a
// quit before the box ends the program holds all the same.
TEST_F(PAL_ErrorBoxOnX, TheQuitRuleHoldsWhenTheEnvironmentAsksSDLForItsSignalHandlers) {
    auto program = Start("quit-first", -1, {"SDL_NO_SIGNAL_HANDLERS=0"});
    ASSERT_TRUE(program->EndsWithin(HANG)) << "the box waits although a quit came before it";
    EXPECT_EQ(program->ExitCode(), 7) << "status " << program->Status();
    EXPECT_NE(program->Errors().find(REPORT), std::string::npos) << program->Errors();
    ExpectNothingLeft(*program);
}
#endif

}  // namespace
