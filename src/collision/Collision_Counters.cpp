/*
 * Keeps the collision counters in one function-local static and caps the maximum interpolation
 * value as it is stored.
 */
#include "collision/Collision_Counters.h"

namespace Collision2D {

CollisionCounters& GetCollisionCounters() {
    static CollisionCounters counters;
    return counters;
}

void SetMaximumInterpolationValue(int32_t value) {
    // A value of 1 or less keeps the old one; 5000 stores 1000.
    if (value <= 1) return;
    GetCollisionCounters().maximumInterpolationValue =
        value > MAXIMUM_INTERPOLATION_CAP ? MAXIMUM_INTERPOLATION_CAP : value;
}

int32_t GetMaximumInterpolationValue() { return GetCollisionCounters().maximumInterpolationValue; }

}  // namespace Collision2D
