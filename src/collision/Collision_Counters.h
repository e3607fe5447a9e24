#pragma once
// The process-wide counters of the collision system: the number the next
// layer takes, the serial ids of static shapes and tile maps, and the
// maximum number of sub-steps of a moving object. The engine's Clear resets
// all but the last; the saved blocks carry them, and loading restores them.

#include <cstdint>

namespace Collision2D {

struct CollisionCounters {
    int32_t maximumInterpolationValue = 20;
    uint8_t layerNumber = 0;
    int32_t staticCircleSerial = 1;
    int32_t staticLineSegmentSerial = 1;
    int32_t tileMapSerial = 1;
};

// Largest value the maximum interpolation value takes: the sub-step loops of
// a pass run that many times per moving object.
constexpr int32_t MAXIMUM_INTERPOLATION_CAP = 1000;

CollisionCounters& GetCollisionCounters();

// Stores the value when it is greater than 1, capped at
// MAXIMUM_INTERPOLATION_CAP; smaller values are ignored.
void SetMaximumInterpolationValue(int32_t value);
int32_t GetMaximumInterpolationValue();
// Whether a value read from a block is one the setter could have stored.
inline bool IsValidMaximumInterpolationValue(int32_t value) {
    return value > 1 && value <= MAXIMUM_INTERPOLATION_CAP;
}

}  // namespace Collision2D
