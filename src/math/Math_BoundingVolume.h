#pragma once
// An axis-aligned box with its centre, eight corners and six outward face
// planes, kept by scene nodes around their contents. Corners follow the
// shared order: 0 (+x, +y, high z), 1 (-x, +y, high z), 2 (-x, +y, low z),
// 3 (+x, +y, low z), 4 (+x, -y, high z), 5 (-x, -y, high z), 6 (-x, -y, low z),
// 7 (+x, -y, low z).

#include <cstddef>
#include <vector>

#include "math/Math_FrustumPlane.h"

namespace Math {

class BoundingVolume {
public:
    Vector3D centre;
    Vector3D corners[8];
    FrustumPlane planes[6];

    // The box around every corner of the volumes (centres unused), widened
    // by margin (a negative margin counts as 0). An empty list leaves out
    // unchanged.
    static void Enclose(BoundingVolume& out, const BoundingVolume* volumes, size_t count, float margin);
    static void Enclose(BoundingVolume& out, const std::vector<BoundingVolume>& volumes, float margin);
    // The box around a and b through the shared two-record scratch list; out
    // may be a or b.
    static void Merge(BoundingVolume& out, const BoundingVolume& a, const BoundingVolume& b, float margin);
    // Merge's centre and corners alone, the planes left as they were, and no
    // scratch list: for a caller that knows when the box, and so its planes,
    // did not change.
    static void MergeCorners(BoundingVolume& out, const BoundingVolume& a, const BoundingVolume& b, float margin);
    // The six face planes of the box from its corners, as Enclose and Merge
    // set them: +y, -y, +z, -z, +x, -x.
    void BuildFacePlanes();
};

// The shared scratch list of Merge: created by the engine main before the
// game, freed after it. Main thread only.
void CreateBoundingScratch();
void FreeBoundingScratch();

}  // namespace Math
