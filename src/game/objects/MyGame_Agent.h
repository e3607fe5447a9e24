#pragma once
// The player character: walks, flies with the jet pack, thrusts sideways,
// loses lives to hazards and gains them back. Its movement, animation and
// damage each run on a state machine; the gameplay fields are public, since
// pick-ups, gauges, the weapon arm and the enemies read and change them.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_StateMachine.h"
#include "game/levels/MyGame_CustomLevelFile.h"

class Agent : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Agent)
public:
    using Machine = Brimwork::StateMachine<Agent>;

    // The engine key codes the agent reads.
    static constexpr int32_t kKeyLeft = 53;    // A
    static constexpr int32_t kKeyRight = 56;   // D
    static constexpr int32_t kKeyJet = 75;     // W
    static constexpr int32_t kKeyThrust = 27;  // Space
    static constexpr int32_t kKeyInvulnerable = 59;  // G
    static constexpr int32_t kKeyInfiniteEnergy = 60;  // H

    // Sprite animations by index.
    enum Animation : int32_t { kAnimStanding = 0, kAnimWalking = 1, kAnimFlying = 2, kAnimThrusting = 3 };
    // States of the movement machine.
    enum MovementState : int32_t { kInTheAir = 0, kJetpack = 1, kThrusting = 2, kWalking = 3 };
    // States of the animation machine.
    enum AnimateState : int32_t { kAnimateWalk = 0, kAnimateJetpack = 1, kAnimateThrust = 2, kAnimateStand = 3 };
    // States of the hit machine.
    enum HitState : int32_t { kHitIdle = 0, kHitTaken = 1 };

    // What the agent starts with; nothing in the game changes these.
    static constexpr int32_t MOVE_FORCE = 300;
    static constexpr int32_t JET_BASE = 100;
    static constexpr int32_t JET_GAIN = 100;
    static constexpr int32_t THRUST_FORCE = 1000;
    static constexpr int32_t THRUST_COST = 150;
    static constexpr int32_t ENERGY_PER_LEVEL = 200;
    static constexpr int32_t BASE_MAX_ENERGY = 800;
    static constexpr int32_t START_LIVES = 4;
    static constexpr float START_ENERGY = 450.0f;
    // The most energy levels: one per pick-up, and a map holds no more
    // pick-ups than cells. A pick-up beyond it adds nothing.
    static constexpr int32_t MAX_ENERGY_LEVEL = 1 + static_cast<int32_t>(CustomLevel::MAX_GRID_CELLS);
    static constexpr int32_t MAX_ENERGY = BASE_MAX_ENERGY + (MAX_ENERGY_LEVEL - 1) * ENERGY_PER_LEVEL;
    // Far more lives than a level hands out; a life beyond it is not given,
    // and the loops over the life icons stay short.
    static constexpr int32_t MAX_LIVES = 1000;

    Agent();
    explicit Agent(const std::vector<Brimwork::SpriteAnimation*>& animations);
    ~Agent() override;

    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void OnStart() override;
    void Update(float dt) override;

    // ------------------------------------------------------ one frame's parts
    void HandleInput(float dt);
    void DrainEnergy(float dt);
    void UpdateEnergy(float dt);
    void ShowLives();
    void ChangeLives(bool lose);
    void LoseLife();
    void HandleCollisions();
    void ApplyMoveForce(float dt);
    void ApplyFlightGravity(float dt);

    // ------------------------------------------- the machines' conditions
    bool NotMoving(float dt);
    bool NotJetting(float dt);
    bool NotThrusting(float dt);
    bool CanWalk(float dt);
    bool CanThrustInAir(float dt);
    bool IsJetting(float dt);
    bool IsThrustRequested(float dt);
    bool IsStanding(float dt);
    bool IsFalling(float dt);
    bool IsHitPending(float dt);
    bool Always(float dt);

    // ---------------------------------------------- the machines' actions
    void BeginFall(float dt);
    void BeginJet(float dt);
    void FlyStep(float dt);
    void PayThrust(float dt);
    void ThrustStep(float dt);
    void BeginWalk(float dt);
    void WalkStep(float dt);
    void PlayStand(float dt);
    void PlayWalk(float dt);
    void PlayFly(float dt);
    void PlayThrust(float dt);
    void TakeHit(float dt);

    Machine* GetMovementSM() const { return movementSM.Get(); }
    Machine* GetAnimateSM() const { return animateSM.Get(); }
    Machine* GetHitSM() const { return hitSM.Get(); }

    // ------------------------------------------------ fields, in this order
    int32_t xMove = 0;
    int32_t yMove = 0;
    int32_t moveForce = MOVE_FORCE;
    int32_t jetBase = JET_BASE;
    int32_t jetGain = JET_GAIN;
    bool moving = false;
    bool facingLeft = false;
    bool jetting = false;
    float energy = START_ENERGY;
    bool energyEmpty = false;
    bool airborne = false;
    bool grounded = false;
    bool refilling = false;
    int32_t maxEnergy = BASE_MAX_ENERGY;
    float drainRate = 10.0f;
    bool refillEnabled = false;
    bool thrustRequested = false;
    int32_t thrustForce = THRUST_FORCE;
    int32_t thrustCost = THRUST_COST;
    bool hasFlamer = false;
    int32_t energyLevel = 1;
    int32_t energyPerLevel = ENERGY_PER_LEVEL;
    int32_t baseMaxEnergy = BASE_MAX_ENERGY;
    int32_t lives = START_LIVES;
    bool hitPending = false;
    int32_t viewportHeight = 0;
    int32_t viewportWidth = 0;
    bool checkpointReached = false;
    bool standingContact = false;
    int32_t startLives = START_LIVES;
    bool invulnerable = false;
    bool infiniteEnergy = false;
    Core::SmartPointer<Machine> movementSM;
    Core::SmartPointer<Machine> animateSM;
    Core::SmartPointer<Machine> hitSM;

protected:
    Agent(const Agent& prototype);

private:
    void BuildMachines();
    bool AddLifeIcon(Brimwork::Sprite* prototype, int32_t index);
};

// The three machines' builders, each for an owner.
Agent::Machine* BuildAgentMovementSM(Agent* owner);
Agent::Machine* BuildAgentAnimateSM(Agent* owner);
Agent::Machine* BuildAgentHitSM(Agent* owner);
