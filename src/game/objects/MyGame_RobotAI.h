#pragma once
// The walking robot enemy: it patrols left and right, shoots at the player
// when level with it and near, answers the player's energy shot with rings
// of shots, loses hit points to flame and nearby explosions and removes
// itself once its death animation has played. Robots are clones of the
// play level's "robot" prototype; their shots clone "projectile".

#include <cstdint>
#include <vector>

#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_StateMachine.h"

class RobotAI : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(RobotAI)
public:
    // Animations of the robot's sprite, by index.
    enum Animation : uint32_t { ANIMATION_RUN = 0, ANIMATION_DIE = 1, ANIMATION_BURN = 2 };
    // The shooting machine's states, by index.
    enum ShootingState : int32_t { SMODE = 0, SHOOT = 1, FRENZY_SHOOTING = 2, FRENZY_MODE = 3, NORMAL = 4 };
    static constexpr int32_t SIGHT_HEIGHT = 15;
    static constexpr int32_t EXPLOSION_REACH = 300;
    static constexpr float BURST_SPEED = 15.0f;
    static constexpr float BURST_MUZZLE = 30.0f;
    // What a robot starts with; hit points then only fall, and stop at 0.
    static constexpr int32_t SIGHT_RANGE = 200;
    static constexpr int32_t SHOT_SPEED = 30;
    static constexpr int32_t START_HIT_POINTS = 3;
    // Rings of shots in a frenzy, counted down to 0.
    static constexpr int32_t FRENZY_RINGS = 10;

    RobotAI();
    explicit RobotAI(const std::vector<Brimwork::SpriteAnimation*>& animations);
    ~RobotAI() override;

    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // Removes the robot and its "robotText" caption, if any.
    void Destroy() override;
    void OnStart() override;
    void Update(float dt) override;

    // Whether the player is within sightRange to the side and 15 up or down.
    bool SeesAgent(float dt = 0.0f);
    // One aimed shot at the player; nothing while holdFire is set.
    void Shoot(float dt = 0.0f);
    // One ring of four shots at 0, 45, 135 and 180 degrees.
    void ShootBurst(float dt = 0.0f);
    void CheckHits();
    // A point per frame while an explosion "CExplo" is within 300 units.
    void TakeExplosionDamage();
    void RemoveHealthBarPiece();

    int32_t sightRange = SIGHT_RANGE;
    int32_t shotSpeed = SHOT_SPEED;
    bool holdFire = false;
    bool hitByBlast = false;
    int32_t hitPoints = START_HIT_POINTS;
    int32_t frenzyShots = FRENZY_RINGS;
    bool burning = false;
    bool dead = false;
    Core::SmartPointer<Brimwork::StateMachine<RobotAI>> behaviourSM;
    Core::SmartPointer<Brimwork::StateMachine<RobotAI>> shootingSM;
    Core::SmartPointer<Brimwork::StateMachine<RobotAI>> DamagedSM;

protected:
    RobotAI(const RobotAI& prototype);

private:
    void BuildMachines();
    // Machine actions and conditions.
    void EnterLeft(float dt);
    void EnterRight(float dt);
    void HoldFire(float dt);
    void EnterFrenzyShooting(float dt);
    void EnterFrenzyMode(float dt);
    void ExitFrenzyMode(float dt);
    void EnterNormal(float dt);
    void EnterIdle(float dt);
    void EnterHit(float dt);
    bool LostAgent(float dt);
    bool IsHitByBlast(float dt);
    bool FrenzyOver(float dt);
    bool IsBurningAlive(float dt);
    bool Always(float dt);
};
