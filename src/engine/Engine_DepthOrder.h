#pragma once
// The order of the render queue's depth sorts (entries, sorted contexts,
// screen objects): ascending depth, the farthest first. Kept apart so it can
// be checked on its own against the standard library's sorting rules.

#include <cmath>

namespace Engine {

// Whether depth a comes before depth b. A NaN depth (a position a script set
// to NaN) counts as the farthest of all, so this stays a strict weak ordering
// for every float; NaN depths are equivalent to each other, and the queue's
// stable sorts keep them in submission order.
inline bool DepthBefore(float a, float b) {
    if (std::isnan(a)) return !std::isnan(b);
    if (std::isnan(b)) return false;
    return a < b;
}

}  // namespace Engine
