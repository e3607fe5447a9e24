#pragma once
// The particle effects of the play levels that the game's classes show,
// hide and move (the jet pack, the flames, the blast and the explosion). Its
// show-on-click machine is built, cloned and saved, but nothing steps it:
// an effect keeps the visibility its level gave it.

#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_StateMachine.h"

class UIParticle : public Brimwork::ParticleSystem {
    CORE_DECLARE_OBJECT(UIParticle)
public:
    UIParticle();
    UIParticle(const Core::String& texturePath, uint32_t particleCount, float boundingBoxSize,
               const Math::Vector2D& gravity);
    ~UIParticle() override;

    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // The particles' gravity becomes (1, 2).
    void OnStart() override;

    Core::SmartPointer<Brimwork::StateMachine<UIParticle>> particleSM;

protected:
    UIParticle(const UIParticle& prototype);

private:
    void BuildMachines();
    void Show(float dt);
    void Hide(float dt);
    bool Always(float dt);
    bool IsClicked(float dt);
};
