/*
 * Clones effects: CopyInto gives the copy a fresh clone of each technique while sharing the
 * texture pointers and copying the transparency flag. ParticleEffect adds its two factors to the
 * clone but not the blending link, and UpdateStates pushes the factors into that linked state when
 * one exists.
 */
#include "renderer/Renderer_Effect.h"

#include "core/Core_MemoryPool.h"

namespace Renderer {

void Effect::CopyInto(Effect& copy) const {
    for (const Core::SmartPointer<Technique>& technique : m_techniques) copy.m_techniques.push_back(technique->Clone());
    for (int32_t i = 0; i < kTextureSlots; ++i) copy.m_textures[i] = m_textures[i];
    copy.transparent = transparent;
}

Effect* Effect::CreateInstance() {
    Effect* copy = CORE_NEW Effect();
    CopyInto(*copy);
    return copy;
}

ParticleEffect* ParticleEffect::CreateInstance() {
    ParticleEffect* copy = CORE_NEW ParticleEffect();
    CopyInto(*copy);
    copy->sourceFactor = sourceFactor;
    copy->destinationFactor = destinationFactor;
    return copy;
}

void ParticleEffect::UpdateStates() {
    if (!blendingState) return;
    blendingState->sourceFactor = sourceFactor;
    blendingState->destinationFactor = destinationFactor;
}

}  // namespace Renderer
