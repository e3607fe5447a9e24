/*
 * Power-of-two helpers that work on the value's unsigned bits, so a negative input counts as a
 * large unsigned number.
 */
#include "renderer/Renderer_PowerOfTwo.h"

#include <bit>

namespace Renderer {

namespace {

int32_t FromBits(uint32_t bits) { return static_cast<int32_t>(bits); }

}  // namespace

bool IsPowerOfTwo(int32_t a) { return std::popcount(static_cast<uint32_t>(a)) == 1; }

int32_t NextHigherPowerOfTwo(int32_t a) {
    const uint32_t bits = static_cast<uint32_t>(a);
    if (bits == 0) return 1;
    const int highest = 31 - std::countl_zero(bits);
    // With bit 30 or 31 set, the result is capped at the value with only bit 31 set; for example,
    // 0x40000001 gives 0x80000000.
    if (highest >= 30) return FromBits(0x80000000u);
    return FromBits(1u << (highest + 1));
}

int32_t NextLowerPowerOfTwo(int32_t a) {
    const uint32_t bits = static_cast<uint32_t>(a);
    if (bits <= 1) return 1;
    const int highest = 31 - std::countl_zero(bits);
    const uint32_t top = 1u << highest;
    // An exact power steps down one bit, so 8 gives 4, while 12 gives 8.
    return FromBits(bits == top ? top >> 1 : top);
}

int32_t NearestPowerOfTwo(int32_t a) {
    if (IsPowerOfTwo(a)) return a;
    const int32_t lower = NextLowerPowerOfTwo(a);
    const int32_t higher = NextHigherPowerOfTwo(a);
    // Unsigned 64-bit differences: 2 to the 31 does not fit in int32.
    const int64_t value = static_cast<uint32_t>(a);
    const int64_t below = value - static_cast<uint32_t>(lower);
    const int64_t above = static_cast<int64_t>(static_cast<uint32_t>(higher)) - value;
    // Ties go to the higher power: 6 lies 2 from both 4 and 8, so 8 is returned.
    return below < above ? lower : higher;
}

}  // namespace Renderer
