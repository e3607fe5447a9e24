#pragma once
// The flying robot enemy: it flies a fixed figure, swoops when the player is
// near, shoots at the player while within range, dies at once from the
// player's flame and loses hit points to nearby explosions. Birds are clones
// of the play level's "bird" prototype; their shots clone "projectile".

#include <cstdint>
#include <vector>

#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_StateMachine.h"

class RobotBirdAI : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(RobotBirdAI)
public:
    enum Animation : uint32_t { ANIMATION_BIRD = 0, ANIMATION_BURN = 1, ANIMATION_DIE = 2 };
    enum MovementState : int32_t { NW = 0, SE = 1, S3 = 2, RIGHT = 3 };
    enum AttackState : int32_t { SHOOT = 0, CALM = 1, AGRO = 2 };
    static constexpr int32_t NEAR_RANGE_X = 450;
    static constexpr int32_t SHOT_RANGE_X = 350;
    static constexpr int32_t RANGE_Y = 200;
    static constexpr int32_t EXPLOSION_REACH = 300;
    static constexpr float SHOT_SPEED = 25.0f;
    // Hit points then only fall, and stop at 0.
    static constexpr int32_t START_HIT_POINTS = 2;

    RobotBirdAI();
    explicit RobotBirdAI(const std::vector<Brimwork::SpriteAnimation*>& animations);
    ~RobotBirdAI() override;

    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // Removes the bird and its "birdtalk" caption, if any.
    void Destroy() override;
    void OnStart() override;
    void Update(float dt) override;

    // Facing and the two range flags from the player's position.
    void TrackAgent();
    void ShootAtAgent(float dt = 0.0f);
    void CheckBurn();
    void TakeExplosionDamage();

    bool flipped = false;
    bool agentNear = false;
    bool agentInRange = false;
    int32_t hitPoints = START_HIT_POINTS;
    // Nothing raises it: the hit state stays unused in play.
    bool damaged = false;
    bool dead = false;
    Core::SmartPointer<Brimwork::StateMachine<RobotBirdAI>> movementSM;
    Core::SmartPointer<Brimwork::StateMachine<RobotBirdAI>> attackSM;
    Core::SmartPointer<Brimwork::StateMachine<RobotBirdAI>> DamagedSM;

protected:
    RobotBirdAI(const RobotBirdAI& prototype);

private:
    void BuildMachines();
    void EnterNW(float dt);
    void EnterSE(float dt);
    void EnterS3(float dt);
    void EnterRight(float dt);
    void FaceLeft(float dt);
    void FaceRight(float dt);
    void EnterIdle(float dt);
    void EnterHit(float dt);
    bool IsAgentNear(float dt);
    bool IsAgentInRange(float dt);
    bool IsAgentOutOfRange(float dt);
    bool IsDamagedAlive(float dt);
    bool Always(float dt);
};
