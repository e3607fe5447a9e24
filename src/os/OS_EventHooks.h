#pragma once
// Inside the OS layer only: the parts of the layer that own windows and input
// devices install hooks that see every event the pump takes.

#include <SDL.h>

namespace OS {

using EventHook = void (*)(const SDL_Event& event, void* user);

void AddEventHook(EventHook hook, void* user);
void RemoveEventHook(EventHook hook, void* user);

// Starts SDL's event subsystem once per process (no display needed).
bool EnsureEvents();

// Whether SIGTERM, SIGINT or SIGHUP came since the events started (or were
// last flushed), whether or not its quit event has been taken since.
bool WasQuitSignalled();

}  // namespace OS
