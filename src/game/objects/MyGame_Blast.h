#pragma once
// The player's energy shot: a clone of the prototype "blast" flying towards
// the cursor with a particle trail; it ends when it leaves the view or hits
// a wall, an enemy, a pick-up or a hazard.

#include <vector>

#include "core/Core_Object.h"
#include "framework/Brimwork_Sprite.h"
#include "game/objects/MyGame_UIParticle.h"

class Blast : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Blast)
public:
    static constexpr float ZAP_LIFETIME = 8.0f;

    Blast() = default;
    explicit Blast(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The sprite's block, then the trail it carries.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void OnStart() override;
    void Update(float dt) override;
    // Takes the trail with it.
    void Destroy() override;
    void AttachTrail();
    void CheckHits();

    UIParticle* GetTrail() const { return trail.Get(); }

    // Held with a reference, so that the blast never reaches a trail that
    // has already gone.
    Core::SmartPointer<UIParticle> trail;

protected:
    Blast(const Blast& prototype) : Brimwork::Sprite(prototype) {}
};
