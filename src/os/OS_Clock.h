#pragma once
// The monotonic clock, sleeping and yielding: the one place the engine reads
// time or gives up the processor. Tests can put their own clock in front.

#include <cstdint>

namespace OS {

// Milliseconds of the monotonic clock, as a double with sub-millisecond
// precision. Only differences are meaningful.
double GetMonotonicMilliseconds();

// The monotonic clock as a wrapping 32-bit millisecond count.
uint32_t GetMillisecondCount();

// Whether the high-resolution monotonic clock can be read at all.
bool HasHighResolutionClock();

// Sleeps at least the given time; 0 gives up the rest of the time slice.
void SleepMilliseconds(uint32_t milliseconds);

// Gives up the rest of the time slice.
void YieldThread();

// A clock that replaces the monotonic one for both readings above (tests make
// time-dependent behaviour deterministic with it); null restores the real one.
using ClockSource = double (*)();
void SetClockSource(ClockSource source);
// Whether such a clock is in front of the monotonic one now.
bool IsClockSourceReplaced();

}  // namespace OS
