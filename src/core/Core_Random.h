#pragma once
// The engine's random numbers: one linear congruential generator per thread,
// never seeded by the engine, so a fresh thread always draws the same sequence.
// Every Random* function draws exactly one value.

#include <cstdint>

namespace Core {

// The largest raw value; raw values lie in 0..RandomMaximum.
constexpr int32_t RandomMaximum = 32767;

// The next raw value of the calling thread's generator (0..32767).
int32_t Rand();
// Restarts the calling thread's generator; a fresh thread starts as if seeded with 1.
void SeedRandom(uint32_t seed);

// One draw as the factor v / 32767, 0 and 1 both reachable.
float RandomFactor();

// A value between 0 and n inclusive with the sign of n; x.5 rounds down.
int32_t RandomInteger(int32_t n);
// a + r (b - a), every step in single precision.
float RandomFloat(float a, float b);

}  // namespace Core
