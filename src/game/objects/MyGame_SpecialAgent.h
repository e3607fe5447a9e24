#pragma once
// The figure that drifts across the loading, win and lose screens. Placed
// under the player's name "agent" but of another class, so lookups of the
// player pass it over. It drifts left while bobbing, or sways in place while
// holdPosition is set; destroying it takes the loading effects with it.

#include <vector>

#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_StateMachine.h"

class SpecialAgent : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(SpecialAgent)
public:
    SpecialAgent();
    explicit SpecialAgent(const std::vector<Brimwork::SpriteAnimation*>& animations);
    ~SpecialAgent() override;

    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // Removes the figure, then "FlamingParticle", "Cloud_Effect" and
    // "loading", but only when all three are there.
    void Destroy() override;
    void OnStart() override;
    void Update(float dt) override;

    // Vertical speed of the bob (and horizontal of the sway).
    static constexpr int32_t BOB_SPEED = 2;
    int32_t bobSpeed = BOB_SPEED;
    // Not 0: sway in place instead of drifting (the win and lose screens).
    int32_t holdPosition = 0;
    Core::SmartPointer<Brimwork::StateMachine<SpecialAgent>> MovementSM;

protected:
    SpecialAgent(const SpecialAgent& prototype);

private:
    void BuildMachines();
    void EnterDown(float dt);
    void EnterUp(float dt);
    bool Always(float dt);
};
