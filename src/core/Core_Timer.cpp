/*
 * A millisecond clock chosen through a swappable function pointer, and a stopwatch that subtracts
 * its start reading from the current reading.
 */
#include "core/Core_Timer.h"

#include <atomic>

#include "os/OS_Clock.h"

namespace Core {

namespace {

double HighResolutionClock() { return OS::GetMonotonicMilliseconds(); }

// The tick count stays positive past 2^31 and wraps after 2^32 ms.
double MillisecondCountClock() { return static_cast<double>(OS::GetMillisecondCount()); }

// Atomic, so SelectClock can swap the clock while other threads call GetMilliseconds without a
// data race.
std::atomic<double (*)()> g_clock{&HighResolutionClock};

}  // namespace

double GetMilliseconds() { return g_clock.load(std::memory_order_relaxed)(); }

void SelectClock(bool highResolution) {
    g_clock.store(highResolution ? &HighResolutionClock : &MillisecondCountClock, std::memory_order_relaxed);
}

void Timer::Start() {
    if (m_running) return;
    m_startTime = GetMilliseconds();
    m_running = true;
}

void Timer::Reset() {
    m_startTime = 0.0;
    m_running = false;
}

// A timer started before SelectClock and read after it subtracts readings taken from two different
// clocks.
double Timer::GetElapsedTime() const { return m_running ? GetMilliseconds() - m_startTime : 0.0; }

}  // namespace Core
