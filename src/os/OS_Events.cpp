#include "os/OS_Events.h"

#include <signal.h>

#include <mutex>
#include <vector>

#include "os/OS_EventHooks.h"

namespace OS {

namespace {

struct Hook {
    EventHook hook;
    void* user;
};

std::vector<Hook>& Hooks() {
    static std::vector<Hook> hooks;
    return hooks;
}

// SIGTERM, SIGINT and a closed terminal's SIGHUP end the game through the
// quit event and the shut-down, not by the signals' default of ending the
// process where it stands. The layer takes them itself rather than leaving
// SIGTERM and SIGINT to SDL, which keeps no record of them once their quit
// event is taken: the last box after a failure must know a quit was asked.
volatile sig_atomic_t g_quitToQueue = 0;
volatile sig_atomic_t g_quitSignalled = 0;

void OnQuitSignal(int) {
    g_quitToQueue = 1;
    g_quitSignalled = 1;
}

void WatchQuitSignals() {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(number, nullptr, &current) != 0) continue;
        // A signal that is ignored (nohup, a background job's SIGINT) or
        // handled by someone else stays so.
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = &OnQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

}  // namespace

bool EnsureEvents() {
    static bool started = [] {
        // The window's close button must reach the window's own handler, not
        // turn into a quit event the engine cannot cancel.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // The layer takes the quit signals itself (WatchQuitSignals), whatever
        // SDL_NO_SIGNAL_HANDLERS in the environment asks of SDL: with SDL's
        // handlers in their place, a quit would not be known to the last box.
        SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
        WatchQuitSignals();
        return true;
    }();
    return started;
}

void AddEventHook(EventHook hook, void* user) { Hooks().push_back({hook, user}); }

void RemoveEventHook(EventHook hook, void* user) {
    auto& hooks = Hooks();
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (it->hook == hook && it->user == user) {
            hooks.erase(it);
            return;
        }
    }
}

bool PumpEvents() {
    if (!EnsureEvents()) return true;
    if (g_quitToQueue) {
        g_quitToQueue = 0;
        PushQuit();
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return false;
        // Hooks may add or remove hooks while handling: work on a copy.
        std::vector<Hook> hooks = Hooks();
        for (const Hook& h : hooks) h.hook(event, h.user);
    }
    return true;
}

void PushQuit() {
    if (!EnsureEvents()) return;
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void FlushEvents() {
    if (!EnsureEvents()) return;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    g_quitToQueue = 0;
    g_quitSignalled = 0;
}

bool WasQuitSignalled() { return g_quitSignalled != 0; }

}  // namespace OS
