#include "engine/Engine_BoundingVolume.h"

#include "core/Core_Random.h"
#include "engine/Engine_Mesh.h"

namespace Engine {

BoundingVolume::BoundingVolume() {
    // The debug colours come from the unseeded engine generator, so they repeat
    // from run to run.
    const float r = static_cast<float>(Core::Rand()) / 32767.0f;
    const float g = static_cast<float>(Core::Rand()) / 32767.0f;
    const float b = static_cast<float>(Core::Rand()) / 32767.0f;
    BuildMesh(r, g, b, 0.5f);
}

BoundingVolume::BoundingVolume(const BoundingVolume& other) : m_world(other.m_world), m_local(other.m_local) {
    if (other.m_mesh) m_mesh = static_cast<Mesh*>(other.m_mesh->CreateInstance());
}

BoundingVolume& BoundingVolume::operator=(const BoundingVolume& other) {
    if (this == &other) return *this;
    m_world = other.m_world;
    m_local = other.m_local;
    Core::SmartPointer<Mesh> mesh;
    if (other.m_mesh) mesh = static_cast<Mesh*>(other.m_mesh->CreateInstance());
    m_mesh = mesh;
    return *this;
}

BoundingVolume::~BoundingVolume() = default;

void BoundingVolume::Set(const Math::BoundingVolume& box) {
    m_local = box;
    m_world = box;
    RefreshMesh();
}

void BoundingVolume::Transform(const Math::Matrix4x4& matrix) {
    for (int i = 0; i < 8; ++i) Math::Matrix4x4::TransformPoint(m_world.corners[i], matrix, m_local.corners[i]);
}

void BoundingVolume::Merge(const BoundingVolume& other) {
    Math::BoundingVolume::Merge(m_world, m_world, other.m_world, 0.0f);
}

Core::SmartPointer<Mesh> BoundingVolume::GetMesh() const { return m_mesh; }

void BoundingVolume::RefreshMesh() {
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
        mesh->AddPosition(Math::Vector3D(0.0f, 0.0f, 0.0f));
        mesh->AddColor(r, g, b, a);
    }
    for (uint32_t index : BOX_INDICES) mesh->AddIndex(index);
    m_mesh = mesh;

    static const float CUBE[8][3] = {{5, 5, 5},   {-5, 5, 5},   {-5, 5, -5},  {5, 5, -5},
                                     {5, -5, 5},  {-5, -5, 5},  {-5, -5, -5}, {5, -5, -5}};
    for (int i = 0; i < 8; ++i) m_local.corners[i] = Math::Vector3D(CUBE[i][0], CUBE[i][1], CUBE[i][2]);
    m_world = m_local;
}

Core::File& WriteBoundingVolume(Core::File& file, const BoundingVolume&) { return file; }
Core::File& ReadBoundingVolume(Core::File& file, BoundingVolume&) { return file; }

}  // namespace Engine
