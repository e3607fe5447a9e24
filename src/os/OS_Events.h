#pragma once
// The thread's event queue: the one place the engine takes window, input and
// quit events from the operating system.

namespace OS {

// Takes every waiting event and hands each to the installed hooks. Returns
// false at once when the event taken is the quit event (it is not handed on,
// and events behind it stay queued); returns true when the queue is empty.
bool PumpEvents();

// Queues the quit event.
void PushQuit();

// Drops every waiting event, the quit event included, and forgets quit
// signals received so far (tests start clean).
void FlushEvents();

}  // namespace OS
