#pragma once
// The engine's millisecond clock and a stopwatch over it.

namespace Core {

// The current time in milliseconds; only differences are meaningful.
double GetMilliseconds();

// Chooses the clock behind GetMilliseconds: the high-resolution monotonic
// clock, or a 32-bit millisecond tick count. The core start-up calls it;
// before that the high-resolution clock serves.
void SelectClock(bool highResolution);

// A stopwatch: elapsed milliseconds since Start while running, 0 otherwise.
class Timer {
public:
    Timer() : m_startTime(0.0), m_running(false) {}

    // A running stopwatch keeps its first start time.
    void Start();
    void Reset();
    double GetElapsedTime() const;
    bool IsRunning() const { return m_running; }

private:
    double m_startTime;
    bool m_running;
};

}  // namespace Core
