#pragma once
// A particle system that the game's classes show, hide and move.

#include "framework/Brimwork_ParticleSystem.h"

class UIParticle : public Brimwork::ParticleSystem {
    CORE_DECLARE_OBJECT(UIParticle)
public:
    UIParticle() = default;
    UIParticle(const Core::String& texturePath, uint32_t particleCount, float boundingBoxSize,
               const Math::Vector2D& gravity)
        : Brimwork::ParticleSystem(texturePath, particleCount, boundingBoxSize, gravity) {}

protected:
    UIParticle(const UIParticle& prototype) : Brimwork::ParticleSystem(prototype) {}
};
