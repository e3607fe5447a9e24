/*
 * Wraps one Engine::ParticleSystem node as a game object. The constructors build the node from a
 * texture and a count, or clone a prototype's node. Every later swap goes through ReplaceNode,
 * which keeps the scene graph and the cached render-particle pointer in step. The settings forward
 * to the node and fall back to fixed values without one. Save and Load share one field order after
 * the game object's block, so a change to one needs the same change to the other.
 */
#include "framework/Brimwork_ParticleSystemBase.h"

#include "core/Core_File.h"
#include "engine/Engine_ParticleSystem.h"
#include "engine/Engine_SpriteAnimation.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Viewport.h"
#include "math/Math_BoundingVolume.h"
#include "math/Math_Frustum.h"
#include "pal/PAL_FileSystem.h"
#include "renderer/Renderer_BlendFactor.h"
#include "renderer/Renderer_IRenderer.h"

namespace Brimwork {

namespace {

// Ten floats a render particle.
constexpr int64_t RENDER_PARTICLE_BYTES = 10 * 4;

// Writes the ten fields in a fixed order, 40 bytes per particle as RENDER_PARTICLE_BYTES counts;
// ReadRenderParticle must follow the same order.
void WriteRenderParticle(Core::File& file, const Engine::Particle& p) {
    for (float value : {p.x, p.y, p.z, p.scaleX, p.scaleY, p.rotation, p.r, p.g, p.b, p.a})
        Core::WriteFloat(file, value);
}

// Takes pointers so the loop fills the particle in place; a change of order here or in
// WriteRenderParticle swaps fields on load.
void ReadRenderParticle(Core::File& file, Engine::Particle& p) {
    for (float* value : {&p.x, &p.y, &p.z, &p.scaleX, &p.scaleY, &p.rotation, &p.r, &p.g, &p.b, &p.a})
        Core::ReadFloat(file, *value);
}

}  // namespace

CORE_IMPLEMENT_CLONED_OBJECT(ParticleSystemBase, "Brimwork::ParticleSystemBase")

ParticleSystemBase::ParticleSystemBase() = default;

ParticleSystemBase::ParticleSystemBase(const Core::String& texturePath, uint32_t particleCount, float boundingBoxSize)
    : m_particleCount(particleCount), m_boundingBoxSize(boundingBoxSize) {
    Core::SmartPointer<Renderer::ITexture> texture = Renderer::LoadTexture(texturePath, true);
    // Must run before the next line, since m_node stays null until ReplaceNode sets it.
    ReplaceNode(CORE_NEW Engine::ParticleSystem(texture, static_cast<int32_t>(particleCount)));
    m_node->SetBoundingBoxSize(boundingBoxSize);
    SetUseLocalCoordinates(true);
}

ParticleSystemBase::ParticleSystemBase(const ParticleSystemBase& prototype)
    : GameObject(prototype),
      m_particleCount(prototype.m_particleCount),
      m_localCoordinates(prototype.m_localCoordinates),
      m_boundingBoxSize(prototype.m_boundingBoxSize) {
    // A registry object without node gives a clone without node; the cast relies on the node's
    // CreateInstance making an Engine::ParticleSystem.
    if (prototype.m_node) ReplaceNode(static_cast<Engine::ParticleSystem*>(prototype.m_node->CreateInstance()));
}

ParticleSystemBase::~ParticleSystemBase() { m_node.Release(); }

void ParticleSystemBase::ReplaceNode(Engine::ParticleSystem* node) {
    // The old node leaves the transformation node before the pointer is overwritten.
    if (m_node) m_transformationNode->RemoveChild(m_node.Get());
    m_node = node;
    // Cleared first so that a null node, or one of zero particles, leaves no pointer into the old
    // node's particles.
    m_renderParticles = nullptr;
    if (!m_node) return;
    m_transformationNode->AddChild(Core::SmartPointer<Engine::Node>(m_node.Get()));
    // A node of zero particles gives a null view, which is why Save tests the pointer as well as
    // the count.
    m_renderParticles = m_node->GetParticleCount() > 0 ? m_node->GetParticles() : nullptr;
}

// ------------------------------------------------------------- settings

void ParticleSystemBase::SetSrcBlendFactor(int32_t code) {
    if (m_node) m_node->sourceBlend = code;
}

void ParticleSystemBase::SetDstBlendFactor(int32_t code) {
    if (m_node) m_node->destinationBlend = code;
}

int32_t ParticleSystemBase::GetSrcBlendFactor() const {
    return m_node ? m_node->sourceBlend : static_cast<int32_t>(Renderer::BLEND_SOURCE_ALPHA);
}

int32_t ParticleSystemBase::GetDstBlendFactor() const {
    return m_node ? m_node->destinationBlend : static_cast<int32_t>(Renderer::BLEND_ONE_MINUS_SOURCE_ALPHA);
}

void ParticleSystemBase::SetHUDObject(bool hud) {
    if (m_node) m_node->SetHUDObject(hud);
}

bool ParticleSystemBase::IsHUDObject() const { return m_node && m_node->IsHUDObject(); }

void ParticleSystemBase::SetUseLocalCoordinates(bool local) {
    m_localCoordinates = local;
    if (m_node) m_node->SetUseLocalCoordinates(local);
}

bool ParticleSystemBase::IsInViewport(Viewport* viewport) {
    if (!viewport || !m_node) return false;
    Camera* camera = viewport->GetCamera();
    if (!camera) return false;
    Math::BoundingVolume box;
    m_node->GetBoundingVolume(box);
    Math::Frustum frustum;
    camera->GetFrustum(frustum, viewport->GetWidth(), viewport->GetHeight());
    // A box partly inside counts as in view; only a box wholly outside gives false.
    return frustum.ClassifyBox(box) != Math::BOX_OUTSIDE;
}

// ---------------------------------------------------------------- streams

void ParticleSystemBase::Save(Core::File& file) {
    GameObject::Save(file);
    Core::SmartPointer<Renderer::ITexture> texture = m_node ? m_node->GetTexture() : nullptr;
    // Only the file name is written, not its folder; no node or texture writes an empty name,
    // which Load turns into a node without texture.
    Core::WriteString(file, texture ? std::string_view(Core::GetFileName(texture->GetFileName())) : std::string_view());
    Core::WriteUInt32(file, m_particleCount);
    // For example, 100 particles put 4000 bytes between the count and the box size.
    for (uint32_t i = 0; i < m_particleCount && m_renderParticles; ++i) WriteRenderParticle(file, m_renderParticles[i]);
    Core::WriteFloat(file, m_boundingBoxSize);
    // Written through the getters, so an object without node writes the default factors and a
    // false heads-up flag.
    Core::WriteInt32(file, GetSrcBlendFactor());
    Core::WriteInt32(file, GetDstBlendFactor());
    Core::WriteBool(file, IsHUDObject());
    Core::WriteBool(file, m_localCoordinates);
}

void ParticleSystemBase::Load(Core::File& file) {
    GameObject::Load(file);
    Core::String fileName;
    Core::ReadString(file, fileName);
    int32_t count = 0;
    // Every render particle is in the stream: a count it cannot hold is
    // damage, not a request for memory.
    if (!Core::ReadCount(file, count, RENDER_PARTICLE_BYTES)) return;
    if (file.HasFailed()) return;
    // A saved name may come from anywhere: only its last component is
    // looked for, in the particle textures' folder.
    const Core::String bareName = Engine::StoredFileNameComponent(fileName);
    Core::SmartPointer<Renderer::ITexture> texture;
    if (!bareName.empty()) {
        Game* game = Game::GetInstance();
        Core::String path = game ? game->GetDirectory() : PAL::GetExecutableDirectory();
        path += TEXTURE_FOLDER;
        path += bareName;
        texture = Renderer::LoadTexture(path, true);
    }
    // The new node must exist before the particle reads, which write straight into its array.
    ReplaceNode(CORE_NEW Engine::ParticleSystem(texture, count));
    m_particleCount = static_cast<uint32_t>(count);
    SetVisible(GetVisible());
    // With count 0 the loop does not run, so the null view is never touched.
    for (int32_t i = 0; i < count; ++i) ReadRenderParticle(file, m_renderParticles[i]);
    float boxSize = 0.0f;
    int32_t source = 0;
    int32_t destination = 0;
    bool hud = false;
    bool local = true;
    Core::ReadFloat(file, boxSize);
    Core::ReadInt32(file, source);
    Core::ReadInt32(file, destination);
    Core::ReadBool(file, hud);
    Core::ReadBool(file, local);
    // A stream that ends early leaves the new node with the particles read but with the settings
    // it was built with.
    if (file.HasFailed()) return;
    m_boundingBoxSize = boxSize;
    m_node->SetBoundingBoxSize(boxSize);
    m_node->sourceBlend = source;
    m_node->destinationBlend = destination;
    m_node->SetHUDObject(hud);
    SetUseLocalCoordinates(local);
}

}  // namespace Brimwork
