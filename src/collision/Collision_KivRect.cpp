/*
 * Writes and reads a rectangle's four sides and provides the geometry on rectangles:
 * closed-interval overlap, the common part, the union, and the box of a rotated then offset
 * rectangle. Save and Load must keep the same side order.
 */
#include "collision/Collision_KivRect.h"

#include <cmath>

#include "core/Core_File.h"

namespace Collision2D {

void KivRect::Save(Core::File& file) const {
    Core::WriteFloat(file, top);
    Core::WriteFloat(file, left);
    Core::WriteFloat(file, right);
    Core::WriteFloat(file, bottom);
}

void KivRect::Load(Core::File& file) {
    Core::ReadFloat(file, top);
    Core::ReadFloat(file, left);
    Core::ReadFloat(file, right);
    Core::ReadFloat(file, bottom);
}

namespace {

bool Within(float value, float low, float high) { return low <= value && value <= high; }

}  // namespace

bool RectanglesOverlap(const KivRect& a, const KivRect& b) {
    // On each axis the spans meet if one of b's ends lies inside a's span or a's span lies inside
    // b's; e.g. a spanning 0 to 10 and b spanning -5 to 20 meet only through the third test.
    const bool x = Within(b.right, a.left, a.right) || Within(b.left, a.left, a.right) ||
                   (a.left >= b.left && a.right <= b.right);
    const bool y = Within(b.bottom, a.bottom, a.top) || Within(b.top, a.bottom, a.top) ||
                   (a.top <= b.top && a.bottom >= b.bottom);
    return x && y;
}

bool IntersectRectangles(const KivRect& a, const KivRect& b, KivRect& out) {
    out.right = a.right < b.right ? a.right : b.right;
    out.bottom = a.bottom > b.bottom ? a.bottom : b.bottom;
    out.left = a.left > b.left ? a.left : b.left;
    out.top = a.top < b.top ? a.top : b.top;
    // Truncation toward zero: a common part 0.9 wide counts as none. The
    // comparison is made on the float, which truncates the same way without
    // an out-of-range conversion for huge or NaN extents.
    return std::trunc(out.right - out.left) >= 1.0f && std::trunc(out.top - out.bottom) >= 1.0f;
}

void UniteRectangles(const KivRect& a, const KivRect& b, KivRect& out) {
    const KivRect united(a.top > b.top ? a.top : b.top, a.left < b.left ? a.left : b.left,
                         a.right > b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom);
    out = united;  // a or b may be out itself
}

void TransformRectangle(const KivRect& source, KivRect& out, float offsetX, float offsetY, float angle) {
    KivRect box;
    // Only exact 0 and 360 skip the rotation; 720 or -360 still go through it and may pick up
    // rounding.
    if (angle == 0.0f || angle == 360.0f) {
        box = source;
    } else {
        // Degrees to radians, computed in double and narrowed to float.
        const float radians = static_cast<float>(static_cast<double>(angle) * 0.01745329238474369);
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        // The corners top-right, top-left, bottom-left, bottom-right, each turned counterclockwise
        // about the origin below.
        const float xs[4] = {source.right, source.left, source.left, source.right};
        const float ys[4] = {source.top, source.top, source.bottom, source.bottom};
        float minX = 99999.0f, minY = 99999.0f, maxX = -99999.0f, maxY = -99999.0f;
        for (int i = 0; i < 4; ++i) {
            const float x = c * xs[i] - s * ys[i];
            const float y = s * xs[i] + c * ys[i];
            if (x < minX) minX = x;
            if (x > maxX) maxX = x;
            if (y < minY) minY = y;
            if (y > maxY) maxY = y;
        }
        // Example: the square 0 to 2 on both axes turned 90 degrees gives left -2, right 0, bottom
        // 0, top 2, up to rounding.
        box = KivRect(maxY, minX, maxX, minY);
    }
    out = KivRect(box.top + offsetY, box.left + offsetX, box.right + offsetX, box.bottom + offsetY);
}

}  // namespace Collision2D
