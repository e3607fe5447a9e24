#pragma once
// A diagnostic any user of a game can turn on: with PYRDON_FRAME_TRACE set
// (to anything but "" or "0") the game writes one line per frame to standard
// error, "frame <n> dt <s> time <s> level <index>", so what the game did can
// be read against its own time: its frames and their dt, not a wall clock.

namespace Brimwork {

// Installs the trace as the game's step observer when the environment asks
// for it; returns whether it did.
bool TraceFramesWhenAsked();

}  // namespace Brimwork
