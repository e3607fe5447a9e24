#pragma once
// What the physics benchmarks share: the game's step and scale, and the
// timing of our world beside Box2D's over one simulated second per
// iteration, each side timed on its own.

#include <benchmark/benchmark.h>

#include <chrono>

namespace PhysicsBench {

constexpr float kStep = 0.02f;
constexpr int kStepsPerIteration = 50;  // one simulated second
constexpr float kScale = 15.0f;         // the game's scale: 15 units to the metre
constexpr float kGravity = 9.8f;

struct SideBySide {
    double ourSeconds = 0.0;
    double peerSeconds = 0.0;
    double steps = 0.0;
};

// Steps both worlds (anything with Step()) for every iteration; the
// benchmark's own time is ours.
template <class Ours, class Peer>
SideBySide TimeSideBySide(benchmark::State& state, Ours& ours, Peer& peer) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    SideBySide totals;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (int s = 0; s < kStepsPerIteration; ++s) ours.Step();
        const double our = seconds(start);
        start = Clock::now();
        for (int s = 0; s < kStepsPerIteration; ++s) peer.Step();
        totals.peerSeconds += seconds(start);
        totals.ourSeconds += our;
        state.SetIterationTime(our);
    }
    totals.steps = static_cast<double>(state.iterations()) * kStepsPerIteration;
    return totals;
}

}  // namespace PhysicsBench
