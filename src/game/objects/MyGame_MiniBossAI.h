#pragma once
// The mini-boss: while active it picks one of three attacks by the player's
// distance (a shock wave near, a laser in the middle, projectiles far), is
// stunned after each and then open to the player's flame. Its defeat sends
// the game back to the title menu. No level places it: it is made by class
// name and found as "miniboss".

#include <cstdint>
#include <vector>

#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_StateMachine.h"

class MiniBossAI : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(MiniBossAI)
public:
    enum Animation : uint32_t { ANIMATION_NORMAL = 0, ANIMATION_STUNNED = 1 };
    enum AttackState : int32_t {
        SHOCKWAVE = 0, FAR_LASER_2 = 1, FLAMING_BREATH = 2, FAR_LASER_1 = 3, NORMAL = 4, RETURN = 5, STUNNED = 6
    };
    enum AttackZone : int32_t { ZONE_NONE = 0, ZONE_NEAR = 1, ZONE_MIDDLE = 2, ZONE_FAR = 3 };
    // The level its defeat goes to: the title menu.
    static constexpr uint32_t DEFEAT_LEVEL = 1;
    static constexpr int32_t PROJECTILE_OFFSET = -64;
    static constexpr int32_t SHOT_SPEED = 45;
    // Hit points start full, then only fall, and stop at 0.
    static constexpr int32_t MAX_HIT_POINTS = 500;
    // Far attacks before the boss returns.
    static constexpr int32_t FAR_ATTACKS = 4;

    MiniBossAI();
    explicit MiniBossAI(const std::vector<Brimwork::SpriteAnimation*>& animations);
    ~MiniBossAI() override;

    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void OnStart() override;
    void Update(float dt) override;

    // attackZone from the player's distance; kept while the player is more
    // than 150 units above or below.
    void ClassifyAgent();
    // Flame costs a point per frame of contact, only while vulnerable; the
    // point that brings hitPoints to 0 defeats the boss.
    void CheckFlame();
    void ShockWave(float dt = 0.0f);
    void FireLaser(float dt = 0.0f);
    void FireProjectile(int32_t offset);

    int32_t shotSpeed = SHOT_SPEED;
    int32_t attackZone = 0;
    int32_t attackCount = 0;
    bool vulnerable = false;
    int32_t hitPoints = MAX_HIT_POINTS;
    int32_t maxHitPoints = MAX_HIT_POINTS;
    bool flameContact = false;
    bool active = false;
    Core::SmartPointer<Brimwork::StateMachine<MiniBossAI>> SM;

protected:
    MiniBossAI(const MiniBossAI& prototype);

private:
    void BuildMachines();
    void EnterFarLaser2(float dt);
    void EnterFarLaser1(float dt);
    void EnterNormal(float dt);
    void EnterReturn(float dt);
    void EnterStunned(float dt);
    void ExitStunned(float dt);
    bool AttacksLeft(float dt);
    bool AttacksDone(float dt);
    bool IsFar(float dt);
    bool IsNear(float dt);
    bool IsMiddle(float dt);
    bool Always(float dt);
};
