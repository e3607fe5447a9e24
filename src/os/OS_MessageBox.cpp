#include "os/OS_MessageBox.h"

#include <SDL.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "os/OS_EventHooks.h"

namespace OS {

namespace {

std::mutex& HookMutex() {
    static std::mutex mutex;
    return mutex;
}

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

bool HasDisplay() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

MessageBoxRequest MakeRequest(const std::string& caption, const std::string& text, int32_t iconKind,
                              int32_t buttonSet) {
    MessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    request.iconKind = iconKind;
    request.icon = GetMessageBoxIcon(iconKind);
    request.buttons = GetMessageBoxButtons(buttonSet);
    request.defaultButton = 0;
    for (size_t i = 0; i < request.buttons.size(); ++i)
        if (request.buttons[i].code == kMessageBoxCancel) request.escapeButton = static_cast<int>(i);
    if (request.escapeButton < 0 && request.buttons.size() == 1) request.escapeButton = 0;
    return request;
}

int32_t AnswerOnStandardError(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    std::fflush(stderr);
    return request.buttons[request.defaultButton].code;
}

// On X11 SDL shows a box from a child process it forks, which a signal sent
// to the game's process alone does not reach: the box would stay on the
// screen, its process left behind, after the game has gone. A child forked
// by a thread while it shows a box asks the system to end it with its parent
// (the child copies the thread's own variables, so other threads' forks are
// left alone).
thread_local bool t_showingBox = false;
thread_local pid_t t_boxParent = 0;

void EndWithTheParent() {
    if (!t_showingBox) return;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent ended before the request took hold.
    if (::getppid() != t_boxParent) ::_exit(1);
}

int ShowSDLBoxEndingWithTheProcess(const SDL_MessageBoxData& data, int& answer) {
    static const bool watching = ::pthread_atfork(nullptr, nullptr, &EndWithTheParent) == 0;
    (void)watching;
    t_boxParent = ::getpid();
    t_showingBox = true;
    const int result = SDL_ShowMessageBox(&data, &answer);
    t_showingBox = false;
    return result;
}

// False when SDL could not show the box; otherwise the chosen button's code
// in chosen (-1 when the box was closed without a button).
bool ShowWithSDL(const MessageBoxRequest& request, int32_t& chosen) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        SDL_MessageBoxButtonData data{};
        if (i == request.defaultButton) data.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (static_cast<int>(i) == request.escapeButton) data.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.buttonid = request.buttons[i].code;
        data.text = request.buttons[i].label;
        buttons.push_back(data);
    }
    Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    switch (request.icon) {
        case MessageBoxIcon::Information: flags |= SDL_MESSAGEBOX_INFORMATION; break;
        case MessageBoxIcon::Warning: flags |= SDL_MESSAGEBOX_WARNING; break;
        case MessageBoxIcon::Error: flags |= SDL_MESSAGEBOX_ERROR; break;
        case MessageBoxIcon::None: break;
    }
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = nullptr;
    data.title = request.caption.c_str();
    data.message = request.text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int answer = -1;
    if (ShowSDLBoxEndingWithTheProcess(data, answer) != 0) return false;
    chosen = answer;
    return true;
}

// The exit status of a process that shows its last box.
volatile sig_atomic_t g_finalStatus = 1;

void EndAtOnce(int) { ::_exit(g_finalStatus); }

// A box waits for a click in its own loop, where the quit event SDL makes of
// SIGTERM and SIGINT is never looked at; when nothing comes after the box but
// the end, those signals (and a hang-up) end the process at once instead.
void EndProcessOnSignals(int status) {
    g_finalStatus = status;
    sigset_t signals;
    sigemptyset(&signals);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        // A signal the process was started to ignore stays ignored.
        if (::sigaction(number, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
            current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = &EndAtOnce;
        sigemptyset(&action.sa_mask);
        ::sigaction(number, &action, nullptr);
        sigaddset(&signals, number);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

// Writes a final report to standard error, waiting for room a few seconds
// at most: standard error may be a pipe that a launcher or a pager has
// stopped reading, and what cannot be written by then is given up. Pieces
// of at most PIPE_BUF bytes, each once the descriptor is ready, go whole to
// a pipe with room for them.
void WriteReport(const std::string& text) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds patience(3000);
    const Clock::time_point end = Clock::now() + patience;
    size_t written = 0;
    while (written < text.size()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return;
        pollfd ready{STDERR_FILENO, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR) continue;
        // Given up: nothing ready in time, an error, or no reader left (a
        // write would only raise SIGPIPE).
        if (polled <= 0 || (ready.revents & POLLOUT) == 0 || (ready.revents & (POLLERR | POLLNVAL)) != 0) return;
        const size_t piece = std::min<size_t>(text.size() - written, PIPE_BUF);
        const ssize_t wrote = ::write(STDERR_FILENO, text.data() + written, piece);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        written += static_cast<size_t>(wrote);
    }
}

int32_t Answer(const MessageBoxRequest& request, const MessageBoxHook& hook, bool alreadyOnStandardError) {
    if (hook) {
        const int32_t answer = hook(request);
        for (const MessageBoxButton& button : request.buttons)
            if (button.code == answer) return answer;
        return kMessageBoxFailed;
    }
    int32_t chosen = kMessageBoxFailed;
    if (HasDisplay() && ShowWithSDL(request, chosen)) return chosen;
    if (alreadyOnStandardError) return request.buttons[request.defaultButton].code;
    return AnswerOnStandardError(request);
}

MessageBoxHook CurrentHook() {
    std::lock_guard<std::mutex> lock(HookMutex());
    return Hook();
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(HookMutex());
    Hook() = std::move(hook);
}

std::vector<MessageBoxButton> GetMessageBoxButtons(int32_t buttonSet) {
    static const MessageBoxButton ok{kMessageBoxOK, "OK"}, cancel{kMessageBoxCancel, "Cancel"},
        retry{kMessageBoxRetry, "Retry"}, ignore{kMessageBoxIgnore, "Ignore"}, yes{kMessageBoxYes, "Yes"},
        no{kMessageBoxNo, "No"}, tryAgain{kMessageBoxTryAgain, "Try Again"},
        proceed{kMessageBoxContinue, "Continue"}, abort{kMessageBoxAbort, "Abort"};
    switch (buttonSet) {
        case kMessageBoxOKCancel: return {ok, cancel};
        case kMessageBoxRetryCancel: return {retry, cancel};
        case kMessageBoxAbortRetryIgnore: return {abort, retry, ignore};
        case kMessageBoxYesNo: return {yes, no};
        case kMessageBoxYesNoCancel: return {yes, no, cancel};
        case kMessageBoxCancelTryContinue: return {cancel, tryAgain, proceed};
        default: return {ok};
    }
}

MessageBoxIcon GetMessageBoxIcon(int32_t iconKind) {
    switch (iconKind) {
        case 1: return MessageBoxIcon::Information;
        case 2: return MessageBoxIcon::Warning;
        case 3: return MessageBoxIcon::Error;
        case 4: return MessageBoxIcon::Information;
        default: return MessageBoxIcon::None;
    }
}

int32_t ShowMessageBox(const std::string& caption, const std::string& text, int32_t iconKind, int32_t buttonSet) {
    return Answer(MakeRequest(caption, text, iconKind, buttonSet), CurrentHook(), false);
}

void ShowFinalMessageBox(const std::string& caption, const std::string& text, int32_t iconKind, int exitStatus) {
    const MessageBoxRequest request = MakeRequest(caption, text, iconKind, kMessageBoxOK);
    // From here on a quit signal ends the process, also while the report
    // below waits for room on standard error.
    EndProcessOnSignals(exitStatus);
    // The terminal keeps the report after the box is gone, and has it where
    // no box can be shown.
    WriteReport(request.caption + ": " + request.text + "\n");
    // A quit asked for before (the failure may come in the shut-down it
    // started) is not asked again by a box waiting for a click.
    if (WasQuitSignalled()) ::_exit(exitStatus);
    Answer(request, CurrentHook(), true);
}

}  // namespace OS
