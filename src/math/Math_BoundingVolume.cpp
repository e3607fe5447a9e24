/*
 * Builds axis-aligned boxes around other boxes: EncloseCorners finds the extremes over every
 * corner and writes centre and corners in the shared order, then BuildFacePlanes derives the six
 * face planes. Merge routes its two volumes through the global two-slot scratch list when
 * CreateBoundingScratch has run, and a local pair otherwise.
 */
#include "math/Math_BoundingVolume.h"

namespace Math {

namespace {
// Null until CreateBoundingScratch and again after FreeBoundingScratch; holds exactly two volumes
// when set.
std::vector<BoundingVolume>* g_scratch = nullptr;
}  // namespace

namespace {

// Centre and corners of the box around every corner of the count volumes
// that volume(i) names, widened by margin.
template <typename Volume>
void EncloseCorners(BoundingVolume& out, Volume volume, size_t count, float margin) {
    if (margin < 0.0f) margin = 0.0f;
    // Seeded from volume 0, so count must be at least 1, which both callers ensure. All corners
    // are read before out is written, so out may be one of the volumes.
    Vector3D lo = volume(0).corners[0];
    Vector3D hi = lo;
    for (size_t v = 0; v < count; ++v) {
        for (const Vector3D& c : volume(v).corners) {
            if (c.x > hi.x) hi.x = c.x;
            else if (c.x < lo.x) lo.x = c.x;
            if (c.y > hi.y) hi.y = c.y;
            else if (c.y < lo.y) lo.y = c.y;
            if (c.z > hi.z) hi.z = c.z;
            else if (c.z < lo.z) lo.z = c.z;
        }
    }
    out.centre = Vector3D((lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f, (lo.z + hi.z) / 2.0f);
    // The centre is taken before widening; an equal margin on both sides would not move it anyway.
    lo = Vector3D(lo.x - margin, lo.y - margin, lo.z - margin);
    hi = Vector3D(hi.x + margin, hi.y + margin, hi.z + margin);
    Vector3D* c = out.corners;
    c[0] = Vector3D(hi.x, hi.y, hi.z);
    c[1] = Vector3D(lo.x, hi.y, hi.z);
    c[2] = Vector3D(lo.x, hi.y, lo.z);
    c[3] = Vector3D(hi.x, hi.y, lo.z);
    c[4] = Vector3D(hi.x, lo.y, hi.z);
    c[5] = Vector3D(lo.x, lo.y, hi.z);
    c[6] = Vector3D(lo.x, lo.y, lo.z);
    c[7] = Vector3D(hi.x, lo.y, lo.z);
}

}  // namespace

void BoundingVolume::BuildFacePlanes() {
    const Vector3D* c = corners;
    // Normals are unnormalised cross products of two edges, scaled by the face area; a box flat
    // along one axis gives zero normals for the four faces that span that axis.
    planes[0].SetFromPointNormal(c[0], CrossProduct(c[3] - c[0], c[1] - c[0]));  // +y
    planes[1].SetFromPointNormal(c[4], CrossProduct(c[5] - c[4], c[7] - c[4]));  // -y
    planes[2].SetFromPointNormal(c[4], CrossProduct(c[0] - c[4], c[5] - c[4]));  // +z
    planes[3].SetFromPointNormal(c[6], CrossProduct(c[2] - c[6], c[7] - c[6]));  // -z
    planes[4].SetFromPointNormal(c[4], CrossProduct(c[7] - c[4], c[0] - c[4]));  // +x
    planes[5].SetFromPointNormal(c[5], CrossProduct(c[1] - c[5], c[6] - c[5]));  // -x
}

void BoundingVolume::Enclose(BoundingVolume& out, const BoundingVolume* volumes, size_t count, float margin) {
    if (!volumes || count == 0) return;
    EncloseCorners(out, [volumes](size_t v) -> const BoundingVolume& { return volumes[v]; }, count, margin);
    out.BuildFacePlanes();
}

void BoundingVolume::Enclose(BoundingVolume& out, const std::vector<BoundingVolume>& volumes, float margin) {
    Enclose(out, volumes.data(), volumes.size(), margin);
}

void BoundingVolume::Merge(BoundingVolume& out, const BoundingVolume& a, const BoundingVolume& b, float margin) {
    // a and b are copied into the scratch slots before enclosing, so out may alias either.
    if (g_scratch) {
        (*g_scratch)[0] = a;
        (*g_scratch)[1] = b;
        Enclose(out, *g_scratch, margin);
        return;
    }
    // Before the engine main has made the scratch list (tools, tests) a local
    // pair serves instead of a missing global.
    const BoundingVolume pair[2] = {a, b};
    Enclose(out, pair, 2, margin);
}

void BoundingVolume::MergeCorners(BoundingVolume& out, const BoundingVolume& a, const BoundingVolume& b,
                                  float margin) {
    // Read in place: the volumes are not copied.
    EncloseCorners(
        out, [&a, &b](size_t v) -> const BoundingVolume& { return v == 0 ? a : b; }, 2, margin);
}

void CreateBoundingScratch() {
    // A second call keeps the existing list.
    if (!g_scratch) g_scratch = new std::vector<BoundingVolume>(2);
}

void FreeBoundingScratch() {
    delete g_scratch;
    g_scratch = nullptr;
}

}  // namespace Math
