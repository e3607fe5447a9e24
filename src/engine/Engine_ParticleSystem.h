#pragma once
// The scene node that draws a particle effect: a fixed number of particle
// records, written each frame by their owner, drawn as camera-facing textured
// rectangles in one mesh and one render entry blended with the node's two
// factors. The node owns no simulation.

#include <cstdint>
#include <vector>

#include "engine/Engine_Mesh.h"
#include "engine/Engine_Node.h"
#include "renderer/Renderer_BlendFactor.h"
#include "math/Math_BoundingVolume.h"
#include "renderer/Renderer_ITexture.h"

namespace Engine {

// One particle as its owner writes it.
struct Particle {
    float x, y, z;
    float scaleX, scaleY;  // multiply half the texture's width and height
    float rotation;        // degrees about the particle's own z axis
    float r, g, b, a;
};

class ParticleSystem : public Node {
public:
    // count particle records, all zero (a negative count gives none), and a
    // mesh of six vertices per record. The texture's size is read here; a
    // missing texture counts as 0 x 0.
    ParticleSystem(const Core::SmartPointer<Renderer::ITexture>& texture, int32_t count);
    // Shares the texture; copies the records, factors, size and flag; clones
    // the mesh.
    ParticleSystem(const ParticleSystem& other);
    ~ParticleSystem() override;

    Core::Object* CreateInstance() override;
    // The update hook only.
    void Update(float dt) override;
    void Render(const Math::Frustum& viewVolume) override;
    void Draw() override;
    void DrawTree() override { Draw(); }

    // A square of that side in x and y, one unit deep behind z = 0.
    void SetBoundingBoxSize(float side);
    // The local box carried through the parent's world matrix.
    void GetBoundingVolume(Math::BoundingVolume& out);
    void SetUseLocalCoordinates(bool local) { m_localCoordinates = local; }
    bool GetUseLocalCoordinates() const { return m_localCoordinates; }

    // The records; their number never changes, so the address stays valid
    // for the node's life.
    Particle* GetParticles() { return m_particles.data(); }
    int32_t GetParticleCount() const { return static_cast<int32_t>(m_particles.size()); }
    Core::SmartPointer<Mesh> GetMesh() const { return m_mesh; }
    Core::SmartPointer<Renderer::ITexture> GetTexture() const { return m_texture; }
    float GetTextureWidth() const { return m_textureWidth; }
    float GetTextureHeight() const { return m_textureHeight; }

    // Rewrites the mesh from the records, the quads turned to face a camera
    // with that view matrix.
    void UpdateMesh(const Math::Matrix4x4& viewMatrix);
    // The entry's world matrix for a parent world matrix: the whole of it in
    // local coordinates, only its z translation in world coordinates.
    Math::Matrix4x4 GetEntryWorldMatrix(const Math::Matrix4x4& parentWorld) const;

    // Blend factors in the renderer's coding; the owner writes them.
    int32_t sourceBlend;  // Renderer::BlendFactor codes
    int32_t destinationBlend;

private:
    Core::SmartPointer<Renderer::ITexture> m_texture;
    std::vector<Particle> m_particles;
    Core::SmartPointer<Mesh> m_mesh;
    float m_textureWidth;
    float m_textureHeight;
    bool m_localCoordinates;
};

}  // namespace Engine
