#pragma once
// How a piece of geometry is drawn: techniques of passes of render states,
// the textures that go with it, and whether it belongs to the depth-sorted
// transparent queue. Drawing saves the touched states, applies a pass, draws
// and restores them, so an effect never leaves its states behind.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "renderer/Renderer_AlphaBlendingState.h"
#include "renderer/Renderer_BlendFactor.h"
#include "renderer/Renderer_ITexture.h"
#include "renderer/Renderer_Technique.h"

namespace Renderer {

class Effect : public Core::Object {
public:
    static constexpr int32_t kTextureSlots = 32;

    // Clone: a clone of each technique; the textures are shared.
    Effect* CreateInstance() override;
    Effect* Clone() { return CreateInstance(); }

    virtual void UpdateStates() {}

    void AddTechnique(const Core::SmartPointer<Technique>& technique) { m_techniques.push_back(technique); }
    // Empty for a position outside the effect.
    Core::SmartPointer<Technique> GetTechnique(int32_t i) const {
        return i >= 0 && size_t(i) < m_techniques.size() ? m_techniques[size_t(i)] : Core::SmartPointer<Technique>();
    }
    int32_t GetTechniqueCount() const { return int32_t(m_techniques.size()); }

    // Slots outside 0..31 hold nothing: setting one does nothing.
    void SetTexture(int32_t i, const Core::SmartPointer<ITexture>& texture) {
        if (i >= 0 && i < kTextureSlots) m_textures[i] = texture;
    }
    Core::SmartPointer<ITexture> GetTexture(int32_t i) const {
        return i >= 0 && i < kTextureSlots ? m_textures[i] : Core::SmartPointer<ITexture>();
    }

    // Whether the render queue draws this effect's entries depth-sorted.
    bool transparent = false;

    // The built-in effects; each call builds new objects.
    static Core::SmartPointer<Effect> CreateBlendedEffect();
    static Core::SmartPointer<Effect> CreateTexturedBlendedEffect();
    static Core::SmartPointer<Effect> CreateTexturedBlendedClampEffect();
    static Core::SmartPointer<Effect> CreateTexturedDepthTestEffect();
    static Core::SmartPointer<Effect> CreateColoredTexturedBlendedEffect();
    static Core::SmartPointer<Effect> CreateColoredBlendedEffect();
    static Core::SmartPointer<Effect> CreateSecondColoredBlendedEffect();

protected:
    void CopyInto(Effect& copy) const;

private:
    // Declared first so that destruction releases the textures before the techniques.
    std::vector<Core::SmartPointer<Technique>> m_techniques;
    Core::SmartPointer<ITexture> m_textures[kTextureSlots];
};

// The effect of particle entries: its blending state follows the two factors,
// which the render queue sets from each entry before drawing it.
class ParticleEffect : public Effect {
public:
    // Clone: as an effect's, with the factors copied and no blending link.
    ParticleEffect* CreateInstance() override;

    // Copies the factors into the linked blending state; without one (a
    // clone) it does nothing.
    void UpdateStates() override;

    static Core::SmartPointer<ParticleEffect> Create();

    Core::SmartPointer<AlphaBlendingState> blendingState;
    int32_t sourceFactor = BLEND_SOURCE_ALPHA;
    int32_t destinationFactor = BLEND_ONE_MINUS_SOURCE_ALPHA;
};

}  // namespace Renderer
