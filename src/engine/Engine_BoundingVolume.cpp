/*
 * Keeps a scene node's box in local and world form. It caches the matrix the world corners were
 * computed with and the extreme corners the face planes were built for, so that repeated Transform
 * and Merge calls skip work. Set and BuildMesh drop both caches. RefreshMesh copies the world
 * corners into the debug mesh, which Transform and Merge leave untouched.
 */
#include "engine/Engine_BoundingVolume.h"

#include <cstring>

#include "core/Core_Random.h"
#include "engine/Engine_Mesh.h"

namespace Engine {

BoundingVolume::BoundingVolume() {
    // The debug colours come from the unseeded engine generator, so they repeat
    // from run to run.
    const float r = static_cast<float>(Core::Rand()) / 32767.0f;
    const float g = static_cast<float>(Core::Rand()) / 32767.0f;
    const float b = static_cast<float>(Core::Rand()) / 32767.0f;
    // The box is drawn half-transparent; both boxes start as the cube from -5 to 5.
    BuildMesh(r, g, b, 0.5f);
}

BoundingVolume::BoundingVolume(const BoundingVolume& other)
    : m_world(other.m_world),
      m_local(other.m_local),
      m_planesKnown(other.m_planesKnown),
      m_planesHigh(other.m_planesHigh),
      m_planesLow(other.m_planesLow),
      m_transformKnown(other.m_transformKnown),
      m_transformedBy(other.m_transformedBy) {
    // Each copy gets its own mesh instance, because RefreshMesh writes positions into it; a shared
    // mesh would show the other volume's corners.
    if (other.m_mesh) m_mesh = static_cast<Mesh*>(other.m_mesh->CreateInstance());
}

BoundingVolume& BoundingVolume::operator=(const BoundingVolume& other) {
    if (this == &other) return *this;
    m_world = other.m_world;
    m_local = other.m_local;
    m_planesKnown = other.m_planesKnown;
    m_planesHigh = other.m_planesHigh;
    m_planesLow = other.m_planesLow;
    m_transformKnown = other.m_transformKnown;
    m_transformedBy = other.m_transformedBy;
    // A source without a mesh leaves this volume without one too.
    Core::SmartPointer<Mesh> mesh;
    if (other.m_mesh) mesh = static_cast<Mesh*>(other.m_mesh->CreateInstance());
    m_mesh = mesh;
    return *this;
}

BoundingVolume::~BoundingVolume() = default;

void BoundingVolume::Set(const Math::BoundingVolume& box) {
    m_local = box;
    m_world = box;
    // Both caches describe the old box, so they are dropped.
    m_planesKnown = false;
    m_transformKnown = false;
    RefreshMesh();
}

void BoundingVolume::Transform(const Math::Matrix4x4& matrix) {
    // A node that did not move gives the corners it gave last time.
    if (m_transformKnown && std::memcmp(&matrix, &m_transformedBy, sizeof matrix) == 0) return;
    Math::Matrix4x4::TransformPoints(m_world.corners, matrix, m_local.corners, 8);
    m_transformKnown = true;
    m_transformedBy = matrix;
}

namespace {
bool SameBits(const Math::Vector3D& a, const Math::Vector3D& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

void BoundingVolume::Merge(const BoundingVolume& other) {
    // The planes are a function of the box's corners, which follow from its
    // highest and lowest corner: rebuilt only when those moved.
    Math::BoundingVolume::MergeCorners(m_world, m_world, other.m_world, 0.0f);
    // The world corners are no longer the local ones through the last matrix, so the next
    // Transform must recompute even with the same matrix.
    m_transformKnown = false;
    // In the corner order BuildMesh uses, corner 0 is the (+, +, +) extreme and corner 6 the (-,
    // -, -) one.
    const Math::Vector3D& high = m_world.corners[0];
    const Math::Vector3D& low = m_world.corners[6];
    if (m_planesKnown && SameBits(high, m_planesHigh) && SameBits(low, m_planesLow)) return;
    m_world.BuildFacePlanes();
    m_planesKnown = true;
    m_planesHigh = high;
    m_planesLow = low;
}

Core::SmartPointer<Mesh> BoundingVolume::GetMesh() const { return m_mesh; }

void BoundingVolume::RefreshMesh() {
    // A mesh with fewer than 8 positions is left as it is.
    if (!m_mesh || m_mesh->GetPositions().size() < 8) return;
    for (int i = 0; i < 8; ++i) m_mesh->SetPosition(i, m_world.corners[i]);
}

void BoundingVolume::BuildMesh(float r, float g, float b, float a) {
    Core::SmartPointer<Mesh> mesh(CORE_NEW Mesh());
    Mesh::Part part;
    part.firstIndex = 0;
    part.lastIndex = 35;
    part.transparent = true;
    mesh->AddPart(part);
    mesh->ReservePositions(8);
    mesh->ReserveColors(8);
    for (int i = 0; i < 8; ++i) {
        // Positions stay at the origin until Set or RefreshMesh writes the corners; BuildMesh does
        // not write them.
        mesh->AddPosition(Math::Vector3D(0.0f, 0.0f, 0.0f));
        mesh->AddColor(r, g, b, a);
    }
    for (uint32_t index : BOX_INDICES) mesh->AddIndex(index);
    m_mesh = mesh;

    static const float CUBE[8][3] = {{5, 5, 5},   {-5, 5, 5},   {-5, 5, -5},  {5, 5, -5},
                                     {5, -5, 5},  {-5, -5, 5},  {-5, -5, -5}, {5, -5, -5}};
    for (int i = 0; i < 8; ++i) m_local.corners[i] = Math::Vector3D(CUBE[i][0], CUBE[i][1], CUBE[i][2]);
    m_world = m_local;
    m_planesKnown = false;
    m_transformKnown = false;
}

Core::File& WriteBoundingVolume(Core::File& file, const BoundingVolume&) { return file; }
Core::File& ReadBoundingVolume(Core::File& file, BoundingVolume&) { return file; }

}  // namespace Engine
