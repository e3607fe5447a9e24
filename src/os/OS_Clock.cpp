/*
 * Reads time through one replaceable source: while a test clock is set, both readings use it, and
 * otherwise the monotonic system clock is converted to milliseconds. Sleeping resumes after a
 * signal with the time that was left, and a zero sleep only yields.
 */
#include "os/OS_Clock.h"

#include <sched.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cmath>

namespace OS {

namespace {

std::atomic<ClockSource> g_source{nullptr};

double ReadMonotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500000 ns give 2000.5.
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1000000.0;
}

}  // namespace

double GetMonotonicMilliseconds() {
    ClockSource source = g_source.load(std::memory_order_acquire);
    return source ? source() : ReadMonotonic();
}

uint32_t GetMillisecondCount() {
    // Floored first, then cut to the low 32 bits through the 64-bit step: 4294967296.7 ms gives 0.
    double ms = std::floor(GetMonotonicMilliseconds());
    // Wraps like a 32-bit tick counter.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(ms)));
}

bool HasHighResolutionClock() {
    timespec resolution{};
    return clock_getres(CLOCK_MONOTONIC, &resolution) == 0;
}

void SleepMilliseconds(uint32_t milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // Splits whole seconds from the rest: 2500 ms gives 2 s and 500000000 ns.
    timespec request{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    timespec remaining{};
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

void YieldThread() { sched_yield(); }

void SetClockSource(ClockSource source) { g_source.store(source, std::memory_order_release); }

bool IsClockSourceReplaced() { return g_source.load(std::memory_order_acquire) != nullptr; }

}  // namespace OS
