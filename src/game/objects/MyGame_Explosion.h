#pragma once
// The explosion left where an enemy is destroyed: a burst of particles and
// a bang.

#include <vector>

#include "framework/Brimwork_Sprite.h"

class Explosion : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Explosion)
public:
    static constexpr float PARTICLE_LIFETIME = 1.0f;
    static constexpr float SOUND_LIFETIME = 8.0f;

    Explosion() = default;
    explicit Explosion(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    void OnStart() override;
    void AttachParticles();
    void PlaySound();

protected:
    Explosion(const Explosion& prototype) : Brimwork::Sprite(prototype) {}
};
