#pragma once
// The main thread's message pump and the quit request that ends the frame loop.

namespace PAL {

// Dispatches every waiting message to its window. Answers false at once when
// the message taken is the quit message (messages behind it stay queued) and
// true when the queue is empty.
bool PumpMessages();

// Queues the quit message; the frame loop ends at its next pump.
void RequestQuit();

}  // namespace PAL
