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

// A closed terminal ends the game as SIGTERM and SIGINT do (SDL turns those
// two into the quit event): through the quit event and the shut-down, not by
// the signal's default of ending the process where it stands.
volatile sig_atomic_t g_hangUp = 0;

void OnHangUp(int) { g_hangUp = 1; }

void WatchHangUp() {
    struct sigaction current {};
    if (::sigaction(SIGHUP, nullptr, &current) != 0) return;
    // A hang-up that is ignored (nohup) or handled by someone else stays so.
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction action {};
    action.sa_handler = &OnHangUp;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

bool EnsureEvents() {
    static bool started = [] {
        // The window's close button must reach the window's own handler, not
        // turn into a quit event the engine cannot cancel.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
        WatchHangUp();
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
    if (g_hangUp) {
        g_hangUp = 0;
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
}

}  // namespace OS
