#pragma once
// The player's flame-thrower shot: a clone of the prototype "flame" that
// carries its own fire particles and lives half a second.

#include <vector>

#include "core/Core_Object.h"
#include "framework/Brimwork_Sprite.h"
#include "game/objects/MyGame_UIParticle.h"

class Flame : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Flame)
public:
    Flame() = default;
    explicit Flame(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The sprite's block, then the particles it carries.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void OnStart() override;
    // The particles end with the flame.
    void OnEnd() override;

    // Held with a reference, so that the flame never reaches particles
    // that have already gone.
    Core::SmartPointer<UIParticle> flameParticles;

protected:
    Flame(const Flame& prototype) : Brimwork::Sprite(prototype) {}
};
