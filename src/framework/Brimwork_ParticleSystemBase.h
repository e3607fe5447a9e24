#pragma once
// The game-object kind that owns a drawable particle node: one texture, a
// fixed number of textured quads (render particles) written by whoever
// animates them, two blend factors, a heads-up flag and a local-coordinates
// flag. The node hangs under the object's transformation node, so it follows
// the object. This kind creates, persists and configures the node; it moves
// nothing.

#include <cstdint>

#include "framework/Brimwork_GameObject.h"

namespace Engine {
class ParticleSystem;
struct Particle;
}  // namespace Engine

namespace Brimwork {

class Viewport;

class ParticleSystemBase : public GameObject {
    CORE_DECLARE_OBJECT(ParticleSystemBase)
public:
    // The folder, below the program's directory, from which a loaded system
    // takes its texture by file name.
    static constexpr const char* TEXTURE_FOLDER = "\\Resources\\ParticleSystems\\";

    // Loads the texture (path used as given), makes a node of particleCount
    // render particles under the transformation node with a cubic bounding
    // box of edge boundingBoxSize.
    ParticleSystemBase(const Core::String& texturePath, uint32_t particleCount, float boundingBoxSize);
    // The registry's object: no node until Load.
    ParticleSystemBase();
    ~ParticleSystemBase() override;

    // After the game object's block: the texture's file name, the particle
    // count, every render particle (ten floats), the bounding-box size, the
    // two blend factors (int32), the heads-up flag and local coordinates
    // (bytes).
    void Save(Core::File& file) override;
    // Reads that block into a new node (the old one leaves the scene graph),
    // the texture taken by file name from TEXTURE_FOLDER under the program's
    // directory. A count the stream cannot hold fails the load.
    void Load(Core::File& file) override;

    // Blend codes in the renderer's coding (Renderer::BlendFactor); the game
    // uses 6 and 7. Without a node they are ignored, and read as those.
    void SetSrcBlendFactor(int32_t code);
    void SetDstBlendFactor(int32_t code);
    int32_t GetSrcBlendFactor() const;
    int32_t GetDstBlendFactor() const;
    // Without a node the flag is ignored and reads false.
    void SetHUDObject(bool hud);
    bool IsHUDObject() const;
    // True: render particles are in the object's frame; false: world positions.
    void SetUseLocalCoordinates(bool local);
    bool GetUseLocalCoordinates() const { return m_localCoordinates; }
    // Whether the node's bounding box, in world coordinates, is not wholly
    // outside the view of the viewport's camera. False for a null viewport,
    // one without camera, or an object without node.
    bool IsInViewport(Viewport* viewport);

    uint32_t GetParticleCount() const { return m_particleCount; }
    float GetBoundingBoxSize() const { return m_boundingBoxSize; }
    // The render particles, GetParticleCount of them; null without node.
    Engine::Particle* GetRenderParticles() const { return m_renderParticles; }
    // Null for an object made by the class registry until it is loaded.
    Engine::ParticleSystem* GetNode() const { return m_node.Get(); }

    // ------------------------------------------------ script rows
    int32_t SetSrcBlendFactor(lua_State* state);
    int32_t GetSrcBlendFactor(lua_State* state);
    int32_t SetDstBlendFactor(lua_State* state);
    int32_t GetDstBlendFactor(lua_State* state);
    int32_t IsInViewport(lua_State* state);
    int32_t SetHUDObject(lua_State* state);
    int32_t IsHUDObject(lua_State* state);
    int32_t SetUseLocalCoordinates(lua_State* state);
    int32_t GetUseLocalCoordinates(lua_State* state);

protected:
    // A clone: the node cloned under the new transformation node, count,
    // box size and flag copied.
    ParticleSystemBase(const ParticleSystemBase& prototype);

private:
    // Puts node under the transformation node in place of the old one and
    // takes the render-particle view from it.
    void ReplaceNode(Engine::ParticleSystem* node);

    Engine::Particle* m_renderParticles = nullptr;  // the node's; not owned
    uint32_t m_particleCount = 0;
    bool m_localCoordinates = true;
    Core::SmartPointer<Engine::ParticleSystem> m_node;
    float m_boundingBoxSize = 0.0f;
};

}  // namespace Brimwork
