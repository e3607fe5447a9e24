/*
 * Builds the particle mesh once, with six vertices and six indices per record and fixed texture
 * coordinates. After that, each Draw rewrites only the positions and colours from the records and
 * submits one render entry to the current render queue. Draw first carries the bounds through the
 * parent's world matrix and skips the submit when the box lies outside view. UpdateMesh needs the
 * renderer's view matrix to turn each quad toward the camera. The copy constructor keeps the same
 * texture pointer but takes its mesh from the other mesh's CreateInstance.
 */
#include "engine/Engine_ParticleSystem.h"

#include "engine/Engine_RenderQueue.h"
#include "renderer/Renderer_IRenderer.h"

namespace Engine {

namespace {

// Corner order of the two triangles of one quad; UpdateMesh writes its six positions in this same
// order, so each vertex keeps the texture corner it was given here.
const float QuadTextureCoordinates[6][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}};

}  // namespace

ParticleSystem::ParticleSystem(const Core::SmartPointer<Renderer::ITexture>& texture, int32_t count)
    : sourceBlend(Renderer::BLEND_SOURCE_ALPHA),
      destinationBlend(Renderer::BLEND_ONE_MINUS_SOURCE_ALPHA),
      m_texture(texture),
      m_particles(static_cast<size_t>(count > 0 ? count : 0), Particle{}),
      m_mesh(CORE_NEW Mesh()),
      m_textureWidth(texture ? static_cast<float>(texture->GetWidth()) : 0.0f),
      m_textureHeight(texture ? static_cast<float>(texture->GetHeight()) : 0.0f),
      m_localCoordinates(true) {
    // n is the clamped count, so a negative count leaves an empty part whose lastIndex is -1. For
    // 100 records the part spans indices 0 to 599.
    const int32_t n = GetParticleCount();
    Mesh::Part part;
    part.firstIndex = 0;
    part.lastIndex = 6 * n - 1;
    part.reserved = -1;
    part.transparent = true;
    m_mesh->AddPart(part);
    m_mesh->ReservePositions(6 * n);
    m_mesh->ReserveColors(6 * n);
    m_mesh->ReserveTextureCoordinates(6 * n);
    // Each vertex starts at the origin, black with alpha 1, and Draw overwrites its position and
    // colour before each submit. Index 6i+k names vertex 6i+k, so index order equals vertex order.
    for (int32_t i = 0; i < n; ++i) {
        for (int k = 0; k < 6; ++k) m_mesh->AddPosition(Math::Vector3D(0.0f, 0.0f, 0.0f));
        for (int k = 0; k < 6; ++k) m_mesh->AddColor(0.0f, 0.0f, 0.0f, 1.0f);
        for (int k = 0; k < 6; ++k) m_mesh->AddIndex(static_cast<uint32_t>(6 * i + k));
        for (int k = 0; k < 6; ++k) m_mesh->AddTextureCoordinate(QuadTextureCoordinates[k][0], QuadTextureCoordinates[k][1]);
    }
}

// The records are copied by value; the mesh comes from the other node's mesh through
// CreateInstance, cast back to Mesh.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Node(other),
      sourceBlend(other.sourceBlend),
      destinationBlend(other.destinationBlend),
      m_texture(other.m_texture),
      m_particles(other.m_particles),
      m_mesh(static_cast<Mesh*>(other.m_mesh->CreateInstance())),
      m_textureWidth(other.m_textureWidth),
      m_textureHeight(other.m_textureHeight),
      m_localCoordinates(other.m_localCoordinates) {}

ParticleSystem::~ParticleSystem() = default;

Core::Object* ParticleSystem::CreateInstance() { return CORE_NEW ParticleSystem(*this); }

// Update runs only the node's hook, so the records change only when the hook or the owner writes
// them.
void ParticleSystem::Update(float dt) { CallUpdateHook(dt); }

void ParticleSystem::Render(const Math::Frustum&) { Draw(); }

// For side 10 the corners span x and y from -5 to 5 and z from 0 to -1; the eight corners are
// handed to m_bounds through Set.
void ParticleSystem::SetBoundingBoxSize(float side) {
    const float h = side * 0.5f;
    Math::BoundingVolume box;
    const Math::Vector3D corners[8] = {
        {-h, -h, 0.0f},  {h, -h, 0.0f},  {h, h, 0.0f},  {-h, h, 0.0f},
        {-h, -h, -1.0f}, {h, -h, -1.0f}, {h, h, -1.0f}, {-h, h, -1.0f},
    };
    for (int i = 0; i < 8; ++i) box.corners[i] = corners[i];
    m_bounds.Set(box);
}

void ParticleSystem::GetBoundingVolume(Math::BoundingVolume& out) {
    // Without a parent, a default-constructed matrix is used in place of a world matrix.
    m_bounds.Transform(parent ? parent->GetWorldMatrix() : Math::Matrix4x4());
    out = m_bounds.GetBox();
}

// The upper-left 3x3 of the inverse view is the camera's rotation. Copied into a default matrix,
// it turns the quad's xy plane to face the camera. A corner is rotated about z first, then
// billboarded, then moved to the particle's position, because the product T * B * R applies right
// to left.
void ParticleSystem::UpdateMesh(const Math::Matrix4x4& viewMatrix) {
    Math::Matrix4x4 inverse = viewMatrix;
    inverse.Invert();
    Math::Matrix4x4 billboard;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) billboard.At(r, c) = inverse.At(r, c);
    }
    Math::Matrix4x4 rotation;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        const Particle& p = m_particles[i];
        Math::Matrix4x4::SetRotationZ(rotation, p.rotation);
        const Math::Matrix4x4 m = Math::Matrix4x4::Translation(p.x, p.y, p.z) * billboard * rotation;
        // Half sizes from the texture: a 64 x 32 texture with scale 2 on both axes gives hw 64 and
        // hh 32.
        const float hw = m_textureWidth * 0.5f * p.scaleX;
        const float hh = m_textureHeight * 0.5f * p.scaleY;
        const Math::Vector3D corners[6] = {{-hw, -hh, 0.0f}, {hw, -hh, 0.0f}, {hw, hh, 0.0f},
                                           {hw, hh, 0.0f},   {-hw, hh, 0.0f}, {-hw, -hh, 0.0f}};
        // Vertices 6i to 6i+5 belong to record i, matching the layout the constructor built.
        const int32_t first = static_cast<int32_t>(i * 6);
        for (int k = 0; k < 6; ++k) {
            m_mesh->SetPosition(first + k, m.TransformPoint(corners[k]));
            m_mesh->SetColor(first + k, p.r, p.g, p.b, p.a);
        }
    }
}

// In world coordinates the vertices already hold their final positions. Only the parent's z
// translation (m[14]) is kept, and that is the value the queue sorts transparent entries by.
Math::Matrix4x4 ParticleSystem::GetEntryWorldMatrix(const Math::Matrix4x4& parentWorld) const {
    if (m_localCoordinates) return parentWorld;
    Math::Matrix4x4 world;
    world.m[14] = parentWorld.m[14];
    return world;
}

void ParticleSystem::Draw() {
    // Nothing is submitted when the node is hidden or has no records.
    if (!IsVisible() || m_particles.empty()) return;
    const Math::Matrix4x4 world = parent ? parent->worldMatrix : Math::Matrix4x4();
    // HUD nodes skip the transform, and the view check uses the box as it stands.
    if (!hudObject) m_bounds.Transform(world);
    if (IsOutsideView(m_bounds.GetBox())) return;
    // Without a current queue nothing is drawn. Without a renderer the quads are built to face a
    // default view matrix.
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue) return;
    Renderer::IRenderer* renderer = queue->GetRenderer();
    UpdateMesh(renderer ? renderer->GetViewMatrix() : Math::Matrix4x4());

    // partIndex 0 is the constructor's single part. particleBlend makes the queue swap in its
    // particle effect and apply sourceBlend and destinationBlend when it draws the entry.
    RenderEntry entry;
    entry.mesh = m_mesh;
    entry.texture = m_texture;
    entry.partIndex = 0;
    entry.primitiveType = Renderer::PRIMITIVE_TRIANGLES;
    entry.screenSpace = hudObject;
    entry.particleBlend = true;
    entry.sourceBlend = sourceBlend;
    entry.destinationBlend = destinationBlend;
    entry.worldMatrix = GetEntryWorldMatrix(world);
    queue->Submit(entry);
}

}  // namespace Engine
