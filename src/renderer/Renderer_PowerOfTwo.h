#pragma once
// Power-of-two sizes for textures on hardware that cannot take other sizes.
// Each takes and returns a signed 32-bit value; 2 to the 31 comes back as the
// value with only bit 31 set.

#include <cstdint>

namespace Renderer {

// True when exactly one of the 32 bits is set.
bool IsPowerOfTwo(int32_t a);
// The smallest power of two strictly greater than a; 1 for 0.
int32_t NextHigherPowerOfTwo(int32_t a);
// The largest power of two strictly less than a; 1 for 0 and 1.
int32_t NextLowerPowerOfTwo(int32_t a);
// a itself when it is a power of two, else the nearer of the two neighbouring
// powers; a tie goes to the higher one.
int32_t NearestPowerOfTwo(int32_t a);

}  // namespace Renderer
