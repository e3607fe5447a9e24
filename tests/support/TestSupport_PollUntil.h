#pragma once
// Waiting for another thread or process without timing assertions: poll the
// condition until it holds or a generous bound passes.

#include <chrono>
#include <thread>

namespace TestSupport {

template <class Condition>
bool PollUntil(Condition condition, double seconds = 30.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The same for a loop the test drives itself: runs step (a frame, a
// dispatch) until the condition holds or the bound passes.
template <class Condition, class Step>
bool StepUntil(Condition condition, Step step, double seconds = 30.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
    }
    return true;
}

}  // namespace TestSupport
