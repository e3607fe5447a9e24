/*
 * Places a point or colour on the straight line between two given values by scaling their
 * difference with a RandomFactor draw; one draw serves every component, so the result never leaves
 * that line.
 */
#include "math/Math_Random.h"

namespace Core {

Math::Vector2D RandomPoint(const Math::Vector2D& p, const Math::Vector2D& q) {
    const float r = RandomFactor();
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    return Math::Vector2D(p.x + dx * r, p.y + dy * r);
}

Math::Color RandomColor(const Math::Color& c1, const Math::Color& c2) {
    const float r = RandomFactor();
    const float dr = c2.r - c1.r;
    const float dg = c2.g - c1.g;
    const float db = c2.b - c1.b;
    const float da = c2.a - c1.a;
    return Math::Color(c1.r + dr * r, c1.g + dg * r, c1.b + db * r, c1.a + da * r);
}

}  // namespace Core
