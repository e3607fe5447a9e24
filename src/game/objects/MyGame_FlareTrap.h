#pragma once
// A fixed trap that fires a projectile every two seconds while the level is
// active. Its object name picks the direction: "flare1" up, "flare2" left,
// "flare3" down, any other name right.

#include <cstdint>
#include <vector>

#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_StateMachine.h"

class FlareTrap : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(FlareTrap)
public:
    static constexpr float SHOT_SPEED = 15.0f;
    enum BehaviourState : int32_t { SHOOT = 0, NORMAL = 1 };
    // The kinds of trap: the fallback and the three the names select.
    static constexpr int32_t KIND_COUNT = 4;

    FlareTrap();
    explicit FlareTrap(const std::vector<Brimwork::SpriteAnimation*>& animations);
    ~FlareTrap() override;

    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void OnStart() override;
    void Update(float dt) override;

    // kind from the object name (kept when no name matches), then the
    // muzzle offsets and the angle from the kind.
    void ReadKind();
    void Shoot(float dt = 0.0f);

    int32_t kind = 0;
    int32_t muzzleOffsetX = 0;
    int32_t muzzleOffsetY = 0;
    int32_t shotAngle = 0;
    Core::SmartPointer<Brimwork::StateMachine<FlareTrap>> BehaviourSM;

protected:
    FlareTrap(const FlareTrap& prototype);

private:
    void BuildMachines();
    bool Always(float dt);
};
