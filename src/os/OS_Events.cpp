#include "os/OS_Events.h"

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

}  // namespace

bool EnsureEvents() {
    static bool started = [] {
        // The window's close button must reach the window's own handler, not
        // turn into a quit event the engine cannot cancel.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
        return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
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
