/*
 * Keeps one linear congruential state per thread, starting at 1, and derives every other draw from
 * a single Rand step.
 */
#include "core/Core_Random.h"

#include <cstdlib>

namespace Core {

namespace {
thread_local uint32_t t_state = 1;
}

int32_t Rand() {
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int32_t>((t_state >> 16) & 32767u);
}

void SeedRandom(uint32_t seed) { t_state = seed; }

float RandomFactor() { return static_cast<float>(static_cast<double>(Rand()) / 32767.0); }

int32_t RandomInteger(int32_t n) {
    const int64_t sign = n < 0 ? -1 : 1;
    const int64_t magnitude = n < 0 ? -static_cast<int64_t>(n) : n;
    const float r = RandomFactor();
    const float x = r * static_cast<float>(magnitude);
    int64_t i = static_cast<int64_t>(x);
    // Rounds to nearest, with an exact half going down. For example, with n = -10 and r = 0.55, x
    // is 5.5 and 5.5 - 5 is not above 0.5, so the result is -5.
    if (x - static_cast<float>(i) > 0.5f) ++i;
    // |n| rounded to a float can exceed INT32_MAX by one step.
    if (i > magnitude) i = magnitude;
    return static_cast<int32_t>(sign * i);
}

float RandomFloat(float a, float b) {
    const float r = RandomFactor();
    const float difference = b - a;
    const float scaled = r * difference;
    return a + scaled;
}

}  // namespace Core
