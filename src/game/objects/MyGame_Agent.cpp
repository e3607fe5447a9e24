/*
 * Runs the player sprite one frame at a time. Update first clears the per-frame intents, then
 * reads the keyboard and settles energy, then steps the movement, animation and hit machines.
 * Those machines call back into this class's condition and action methods. Collision checks come
 * last, so the flags they set (hitPending, standingContact, checkpointReached) are read by the
 * next frame's machines. Lives are mirrored by icon sprites named "life0", "life1" and so on,
 * which are created and destroyed as lives change. Save and Load write the sprite, then the three
 * machines, then the field tuple, and the two must keep that order.
 */
#include "game/objects/MyGame_Agent.h"

#include <cmath>

#include "core/Core_String.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "framework/Brimwork_Viewport.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Machine.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_SavedRanges.h"
#include "game/objects/MyGame_Spawn.h"
#include "game/objects/MyGame_UIParticle.h"
#include "input/Input_Keyboard.h"
#include "physics/Physics_Force.h"

CORE_IMPLEMENT_CLONED_OBJECT(Agent, "Agent")
MYGAME_SPRITE_MAKER(Agent)

namespace {

// Energy moves in steps of one unit per 1/60 s.
constexpr float FRAMES_PER_SECOND = 60.0f;
// Each update divides the horizontal velocity by this, so 300 becomes about 212.8 after one
// update.
constexpr float HORIZONTAL_DAMPING = 1.41f;
// Gravity while flying, against WALK_GRAVITY's 1 while walking.
constexpr float FLIGHT_GRAVITY = 100.0f;
constexpr float WALK_GRAVITY = 1.0f;
// Energy drained per 1/60 s while rising; falling drains 0.
constexpr float RISING_DRAIN = 20.0f;
// Energy drained per 1/60 s while the vertical speed is under HOVER_SPEED.
constexpr float HOVERING_DRAIN = 15.0f;
constexpr float HOVER_SPEED = 0.0001f;
// Energy added per 1/60 s while refilling, so at dt = 1/60 an empty 800 tank is full after 40
// updates.
constexpr float REFILL_STEP = 20.0f;
// Emission rate given to the "JetPack" particle while the jet key is held; it is 0 otherwise.
constexpr float JET_FLAME_RATE = 16.0f;
// How long a standing surface may be missing before the agent falls.
constexpr float FALL_DELAY = 0.1f;
// Time value of the THRUSTING row in the movement machine; HIT_TIME plays the same part for the
// hit machine's HIT row.
constexpr float THRUST_TIME = 0.5f;
constexpr float HIT_TIME = 1.0f;
// Life icons: 50 apart, 32 in from the view's upper-left corner.
constexpr int32_t ICON_SPACING = 50;
constexpr int32_t ICON_INSET = 32;
// OnStart places the agent here.
const Math::Vector2D START_POSITION(50.0f, 50.0f);
// Direction of both gravity forces.
const Math::Vector2D DOWN(0.0f, -1.0f);

// The hazards, in the order they are tested.
const char* const HAZARDS[] = {"cpySW", "CProj", "spikes0", "spikes1", "spikes2", "spikes3"};

// Toward zero, as a cast would, but a push no int can hold (a frame of
// absurd length, a replayed dt of NaN) stops at the nearest end, or 0.
int32_t PushToInt(float value) {
    constexpr float LIMIT = 2147483520.0f;  // the largest float below 2^31
    // NaN fails every comparison below and would reach the cast, so it is caught first.
    if (std::isnan(value)) return 0;
    // A float of 2^31 or more cast to int32_t is undefined, so 3e9 comes out as 2147483520
    // instead.
    if (value >= LIMIT) return static_cast<int32_t>(LIMIT);
    if (value <= -LIMIT) return -static_cast<int32_t>(LIMIT);
    return static_cast<int32_t>(value);
}

// Index 3 gives "life3". ShowLives, ChangeLives and LoseLife all find icons by this name, so icon
// i stands for life i.
Core::String IconName(int32_t index) { return Core::String("life") + Core::IntToString(index); }

// Everything the agent goes on with, after its machines in a saved game.
auto SavedState(Agent& a) {
    // std::tie yields references, so one list serves both writing and reading. Its order is the
    // saved order, and adding or moving a field changes the saved-game layout.
    return std::tie(a.xMove, a.yMove, a.moveForce, a.jetBase, a.jetGain, a.moving, a.facingLeft, a.jetting, a.energy,
                    a.energyEmpty, a.airborne, a.grounded, a.refilling, a.maxEnergy, a.drainRate, a.refillEnabled,
                    a.thrustRequested, a.thrustForce, a.thrustCost, a.hasFlamer, a.energyLevel, a.energyPerLevel,
                    a.baseMaxEnergy, a.lives, a.hitPending, a.viewportHeight, a.viewportWidth, a.checkpointReached,
                    a.standingContact, a.startLives, a.invulnerable, a.infiniteEnergy);
}

}  // namespace

// -------------------------------------------------------------- construction

Agent::Agent() { BuildMachines(); }

// Both plain constructors build fresh machines owned by this agent.
Agent::Agent(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {
    BuildMachines();
}

// A clone takes machines built by CloneFor from the prototype's, with the clone as their owner, so
// their callbacks act on the clone.
Agent::Agent(const Agent& prototype)
    : Brimwork::Sprite(prototype),
      movementSM(GameMachines::CloneFor(prototype.movementSM, this)),
      animateSM(GameMachines::CloneFor(prototype.animateSM, this)),
      hitSM(GameMachines::CloneFor(prototype.hitSM, this)) {}

// Releases the machines in the reverse of their build order.
Agent::~Agent() {
    hitSM.Release();
    animateSM.Release();
    movementSM.Release();
}

void Agent::BuildMachines() {
    movementSM = BuildAgentMovementSM(this);
    animateSM = BuildAgentAnimateSM(this);
    hitSM = BuildAgentHitSM(this);
}

// Each state row gives a name, a time and agent methods. Its index must equal the MovementState
// value: INTHEAIR is 0 and WALKING is 3. Transitions run as follows. In the air or jetting,
// standing goes to WALKING and a thrust request goes to THRUSTING. THRUSTING always returns to
// JETPACK. WALKING goes to JETPACK when jetting, and to INTHEAIR once IsFalling has held for
// FALL_DELAY.
Agent::Machine* BuildAgentMovementSM(Agent* owner) {
    using Row = GameMachines::StateRow<Agent>;
    using Link = GameMachines::TransitionRow<Agent>;
    static const Row states[] = {
        {"INTHEAIR", 0.0f, &Agent::BeginFall, &Agent::FlyStep},
        {"JETPACK", 0.0f, &Agent::BeginJet, &Agent::FlyStep},
        {"THRUSTING", THRUST_TIME, &Agent::PayThrust, &Agent::ThrustStep},
        {"WALKING", 0.0f, &Agent::BeginWalk, &Agent::WalkStep},
    };
    static const Link transitions[] = {
        {Agent::kInTheAir, &Agent::IsStanding, 0.0f, Agent::kWalking},
        {Agent::kInTheAir, &Agent::IsThrustRequested, 0.0f, Agent::kThrusting},
        {Agent::kJetpack, &Agent::IsStanding, 0.0f, Agent::kWalking},
        {Agent::kJetpack, &Agent::IsThrustRequested, 0.0f, Agent::kThrusting},
        {Agent::kThrusting, &Agent::Always, 0.0f, Agent::kJetpack},
        {Agent::kWalking, &Agent::IsJetting, 0.0f, Agent::kJetpack},
        {Agent::kWalking, &Agent::IsFalling, FALL_DELAY, Agent::kInTheAir},
    };
    // The agent starts out walking.
    Agent::Machine* machine = GameMachines::Build(states, transitions, Agent::kWalking, owner);
    machine->name = "movementSM";
    return machine;
}

// Rows follow AnimateState's order: WALK 0, JETPACK 1, THRUST 2, STAND 3. STAND leaves for the
// jetpack animation when jetting, for walk when CanWalk holds, and for thrust when a thrust is
// asked for in the air. Each other state falls back once its cause ends.
Agent::Machine* BuildAgentAnimateSM(Agent* owner) {
    using Row = GameMachines::StateRow<Agent>;
    using Link = GameMachines::TransitionRow<Agent>;
    static const Row states[] = {
        {"WALK", 0.0f, &Agent::PlayWalk},
        {"JETPACK", 0.0f, &Agent::PlayFly},
        {"THRUST", 0.0f, &Agent::PlayThrust},
        {"STAND", 0.0f, &Agent::PlayStand},
    };
    static const Link transitions[] = {
        {Agent::kAnimateWalk, &Agent::NotMoving, 0.0f, Agent::kAnimateStand},
        {Agent::kAnimateWalk, &Agent::IsJetting, 0.0f, Agent::kAnimateJetpack},
        {Agent::kAnimateJetpack, &Agent::NotJetting, 0.0f, Agent::kAnimateStand},
        {Agent::kAnimateJetpack, &Agent::IsThrustRequested, 0.0f, Agent::kAnimateThrust},
        {Agent::kAnimateThrust, &Agent::NotThrusting, 0.0f, Agent::kAnimateJetpack},
        {Agent::kAnimateStand, &Agent::IsJetting, 0.0f, Agent::kAnimateJetpack},
        {Agent::kAnimateStand, &Agent::CanWalk, 0.0f, Agent::kAnimateWalk},
        {Agent::kAnimateStand, &Agent::CanThrustInAir, 0.0f, Agent::kAnimateThrust},
    };
    // The agent starts on the standing animation.
    Agent::Machine* machine = GameMachines::Build(states, transitions, Agent::kAnimateStand, owner);
    machine->name = "animateSM";
    return machine;
}

// IDLE moves to HIT whenever hitPending is set. HIT runs TakeHit and returns to IDLE through
// Always. Update skips this machine while invulnerable, so no hit is taken then.
Agent::Machine* BuildAgentHitSM(Agent* owner) {
    using Row = GameMachines::StateRow<Agent>;
    using Link = GameMachines::TransitionRow<Agent>;
    static const Row states[] = {
        {"IDLE", 0.0f},
        {"HIT", HIT_TIME, &Agent::TakeHit},
    };
    static const Link transitions[] = {
        {Agent::kHitIdle, &Agent::IsHitPending, 0.0f, Agent::kHitTaken},
        {Agent::kHitTaken, &Agent::Always, 0.0f, Agent::kHitIdle},
    };
    Agent::Machine* machine = GameMachines::Build(states, transitions, Agent::kHitIdle, owner);
    machine->name = "hitSM";
    return machine;
}

// Load reads in this same order: sprite, machines, then fields.
void Agent::Save(Core::File& file) {
    Brimwork::Sprite::Save(file);
    GameMachines::SaveAll(file, movementSM, animateSM, hitSM);
    SavedFields::Save(file, SavedState(*this));
}

void Agent::Load(Core::File& file) {
    Brimwork::Sprite::Load(file);
    GameMachines::LoadAll(file, movementSM, animateSM, hitSM);
    SavedFields::Load(file, SavedState(*this), SavedRanges::AGENT);
}

// ----------------------------------------------------------------- the frame

void Agent::OnStart() {
    // Resets every gameplay field to the same values as its initializer, so a restarted level
    // begins fresh.
    xMove = 0;
    yMove = 0;
    moveForce = MOVE_FORCE;
    jetBase = JET_BASE;
    jetGain = JET_GAIN;
    moving = false;
    facingLeft = false;
    jetting = false;
    energy = START_ENERGY;
    energyEmpty = false;
    airborne = false;
    grounded = false;
    refilling = false;
    maxEnergy = BASE_MAX_ENERGY;
    drainRate = 10.0f;
    refillEnabled = false;
    thrustRequested = false;
    thrustForce = THRUST_FORCE;
    thrustCost = THRUST_COST;
    hasFlamer = false;
    energyLevel = 1;
    energyPerLevel = ENERGY_PER_LEVEL;
    baseMaxEnergy = BASE_MAX_ENERGY;
    lives = START_LIVES;
    hitPending = false;
    viewportHeight = 0;
    viewportWidth = 0;
    checkpointReached = false;
    standingContact = false;
    startLives = START_LIVES;
    invulnerable = false;
    infiniteEnergy = false;
    // Reads the size of the current level's viewport 0. Without a game, level or viewport, both
    // sizes stay 0 and icons are placed from the origin.
    Brimwork::Game* game = Brimwork::Game::GetInstance();
    Brimwork::Level* level = game ? game->GetCurrentLevel() : nullptr;
    if (Brimwork::Viewport* viewport = level ? level->GetViewport(0) : nullptr) {
        viewportWidth = viewport->GetWidth();
        viewportHeight = viewport->GetHeight();
    }
    // Must come after the viewport read, because icon positions use its size.
    ShowLives();
    SetPositionXY(START_POSITION.x, START_POSITION.y);
}

// The per-frame intents are cleared before input is read, so they hold only this frame's keys.
// Input comes before UpdateEnergy, so a drain is clamped to zero in the same update.
void Agent::Update(float dt) {
    xMove = 0;
    yMove = 0;
    moving = false;
    jetting = false;
    HandleInput(dt);
    UpdateEnergy(dt);
    if (movementSM) movementSM->Update(dt);
    if (animateSM) animateSM->Update(dt);
    if (hitSM && !invulnerable) hitSM->Update(dt);
    Math::Vector2D velocity;
    if (GetVelocity(velocity)) {
        // Damping runs after the machines have added this frame's forces.
        velocity.x = velocity.x / HORIZONTAL_DAMPING;
        SetVelocity(velocity);
    }
    // facingLeft is never cleared per frame, so the sprite keeps facing the last direction
    // pressed.
    SetFlipHorizontal(facingLeft);
    HandleCollisions();
}

void Agent::HandleInput(float dt) {
    Input::Keyboard* keyboard = Input::Keyboard::GetInstance();
    if (!keyboard) return;
    // Triggered keys toggle the two cheats once per press.
    if (keyboard->IsTriggered(kKeyInvulnerable)) invulnerable = !invulnerable;
    if (keyboard->IsTriggered(kKeyInfiniteEnergy)) infiniteEnergy = !infiniteEnergy;
    // With both keys held, xMove becomes -300 + 300 = 0, moving is true, and right wins the
    // facing.
    if (keyboard->IsPressed(kKeyLeft)) {
        xMove -= moveForce;
        moving = true;
        facingLeft = true;
    }
    if (keyboard->IsPressed(kKeyRight)) {
        xMove += moveForce;
        moving = true;
        facingLeft = false;
    }
    // The comparison is strict, so energy of exactly 150 cannot thrust. The request stays set
    // until BeginFall, BeginJet or BeginWalk clears it.
    if (keyboard->IsPressed(kKeyThrust) && energy > static_cast<float>(thrustCost)) thrustRequested = true;
    // Without a "JetPack" object the jet still works, just with no flame.
    UIParticle* flame = GetObjectByName<UIParticle>("JetPack");
    if (keyboard->IsPressed(kKeyJet)) {
        DrainEnergy(dt);
        if (flame) flame->SetEmissionRate(JET_FLAME_RATE, JET_FLAME_RATE);
    } else if (flame) {
        flame->SetEmissionRate(0.0f, 0.0f);
    }
}

// Nothing happens while energyEmpty is set, so an empty tank gives no lift.
void Agent::DrainEnergy(float dt) {
    if (energyEmpty) return;
    refilling = false;
    const float t = dt * FRAMES_PER_SECOND;
    // Lift scales with frame length. At dt = 1/60, t = 1 and yMove = 100 + 100 = 200; at dt = 1/30
    // it is 300.
    yMove = PushToInt(t * static_cast<float>(jetGain) + static_cast<float>(jetBase));
    jetting = true;
    // drainRate changes only in the air; on the ground it keeps its last value, 10 at first.
    if (airborne) {
        Math::Vector2D velocity;
        GetVelocity(velocity);
        drainRate = velocity.y < 0.0f ? 0.0f : RISING_DRAIN;
        // Checked after the rising/falling choice, so a near-zero vertical speed drains 15 even
        // when slightly negative.
        if (std::fabs(velocity.y) < HOVER_SPEED) drainRate = HOVERING_DRAIN;
    }
    // With infinite energy the lift is still applied, but no energy is spent.
    if (!infiniteEnergy) energy -= drainRate * t;
}

// Clamps energy to [0, maxEnergy] and keeps energyEmpty in step with it. It then refills only
// after BeginWalk has set refillEnabled. A refill that has started continues in the air until a
// jet clears refilling, and stops only when the tank is full while grounded. The refill adds after
// the clamp, so 790 becomes 810 here and is clamped to 800 on the next update.
void Agent::UpdateEnergy(float dt) {
    const auto max = static_cast<float>(maxEnergy);
    if (energy <= 0.0f) {
        energy = 0.0f;
        energyEmpty = true;
    }
    if (energy > 0.0f) {
        energyEmpty = false;
        if (energy > max) energy = max;
    }
    if (!refillEnabled) return;
    if (energy >= max) {
        if (grounded) {
            energy = max;
            refilling = false;
            refillEnabled = false;
        }
    } else if (grounded || refilling) {
        refilling = true;
        energyEmpty = false;
        energy += REFILL_STEP * dt * FRAMES_PER_SECOND;
    }
}

// Used by both FlyStep and WalkStep; the thrust state adds only its own sideways force.
void Agent::ApplyMoveForce(float dt) {
    AddForce(Core::SmartPointer<Physics2D::Force>(CORE_NEW Physics2D::ConstantForce(
        Math::Vector2D(static_cast<float>(xMove), static_cast<float>(yMove)), dt)));
}

// Clearing first keeps forces from piling up across frames; FlyStep then adds the move force on
// top.
void Agent::ApplyFlightGravity(float) {
    RemoveAllForces();
    AddForce(Core::SmartPointer<Physics2D::Force>(CORE_NEW Physics2D::GravityForce(DOWN, FLIGHT_GRAVITY)));
}

// ------------------------------------------------------------------- lives

// Icon i: a clone of the "life" prototype named "life" + i, in the
// heads-up layer along the view's upper-left edge.
bool Agent::AddLifeIcon(Brimwork::Sprite* prototype, int32_t index) {
    // Fails if no clone can be made or the layer add fails. With an 800x600 view, icon 2 sits at
    // (100 - 400 + 32, 300 - 32) = (-268, 268) in layer 0.
    Brimwork::Sprite* icon = GameSpawn::Clone(prototype);
    if (!icon) return false;
    icon->SetName(IconName(index));
    icon->SetPositionXY(static_cast<float>(ICON_SPACING * index - viewportWidth / 2 + ICON_INSET),
                        static_cast<float>(viewportHeight / 2 - ICON_INSET));
    return GameSpawn::AddToLayer(icon, 0);
}

// Adds icons 0 to lives-1 and stops at the first failure. It does nothing without a "life"
// prototype or with no lives.
void Agent::ShowLives() {
    Brimwork::Sprite* prototype = GetObjectByName<Brimwork::Sprite>("life");
    if (!prototype || lives <= 0) return;
    for (int32_t i = 0; i < lives; ++i)
        if (!AddLifeIcon(prototype, i)) return;
}

// Losing destroys the highest icon, e.g. "life3" when lives is 4, and leaves 3. If that icon is
// missing, lives stays as it is. Gaining adds the icon at index lives, then counts it. At 0 lives
// neither happens.
void Agent::ChangeLives(bool lose) {
    if (lives <= 0) return;
    if (lose) {
        Brimwork::Sprite* icon = GetObjectByName<Brimwork::Sprite>(IconName(lives - 1));
        if (!icon) return;
        icon->Destroy();
        --lives;
        return;
    }
    if (lives < MAX_LIVES && AddLifeIcon(GetObjectByName<Brimwork::Sprite>("life"), lives)) ++lives;
}

// Without a checkpoint, any life loss ends on "LoseLevel". With one, respawnAtCheckpoint is set
// first. In checkpoint mode the game still goes to "LoseLevel"; otherwise the agent restarts at
// the checkpoint with startLives - 1 lives.
void Agent::LoseLife() {
    Brimwork::Game* game = Brimwork::Game::GetInstance();
    if (!checkpointReached) {
        if (game) game->GoToLevelByName("LoseLevel");
        return;
    }
    MyGame* myGame = GetGame();
    if (myGame) myGame->respawnAtCheckpoint = true;
    if (myGame && myGame->checkpointMode) {
        myGame->GoToLevelByName("LoseLevel");
        return;
    }
    // Clears every icon, highest first; the count is overwritten just after.
    for (int32_t n = lives; n >= 1; --n) {
        if (Brimwork::Sprite* icon = GetObjectByName<Brimwork::Sprite>(IconName(n - 1))) {
            icon->Destroy();
            --lives;
        }
    }
    // With startLives 4 this gives 3 lives and icons life0 to life2.
    lives = startLives - 1;
    ShowLives();
    if (Brimwork::Sprite* checkpoint = GetObjectByName<Brimwork::Sprite>("checkpointclone")) {
        // Both positions are set so old and current agree at the checkpoint.
        SetOldPosition(checkpoint->GetPosition());
        SetPosition(checkpoint->GetPosition());
    }
}

// hitPending is recomputed every update, and the first hazard touched in HAZARDS order sets it.
// LoseLife is called in every update in which lives is 0. A "recover" contact gains a life in
// every update the contact holds.
void Agent::HandleCollisions() {
    const Brimwork::CollisionQuery contacts = GetCollisionQuery();
    hitPending = false;
    for (const char* hazard : HAZARDS)
        if (contacts.IsCollidedWithSprite(hazard, true)) {
            hitPending = true;
            break;
        }
    if (contacts.IsCollidedWithSprite("checkpointclone", true)) checkpointReached = true;
    if (lives == 0) LoseLife();
    if (contacts.IsCollidedWithSprite("recover", true)) ChangeLives(false);
    // Standing means touching line segment 0, or a "wall" sprite together with that sprite's
    // segment 0.
    standingContact = contacts.IsCollidedWithLineSegment(0);
    if (!standingContact)
        standingContact = contacts.IsCollidedWithSprite("wall", true) && contacts.IsCollidedWithSpriteLineSegment(0);
    // Touching either "rightwin" or "topwin" goes to "winlevel".
    if (contacts.IsCollidedWithSprite("rightwin", true) || contacts.IsCollidedWithSprite("topwin", true)) {
        if (Brimwork::Game* game = Brimwork::Game::GetInstance()) game->GoToLevelByName("winlevel");
    }
}

// -------------------------------------------------------- machine conditions

bool Agent::NotMoving(float) { return !moving; }
bool Agent::NotJetting(float) { return !jetting; }
bool Agent::NotThrusting(float) { return !thrustRequested; }
bool Agent::CanWalk(float) { return moving && !jetting && !airborne; }
bool Agent::CanThrustInAir(float) { return thrustRequested && airborne; }
bool Agent::IsJetting(float) { return jetting; }
bool Agent::IsThrustRequested(float) { return thrustRequested; }
bool Agent::IsStanding(float) { return standingContact; }
// Looks only at line segment 0, not the wall case used by standingContact, and never counts as
// falling while jetting.
bool Agent::IsFalling(float) { return !GetCollisionQuery().IsCollidedWithLineSegment(0) && !jetting; }
bool Agent::IsHitPending(float) { return hitPending; }
bool Agent::Always(float) { return true; }

// ----------------------------------------------------------- machine actions

void Agent::BeginFall(float) {
    // Clears a pending thrust request so it is not carried into the fall.
    jetting = false;
    airborne = true;
    grounded = false;
    thrustRequested = false;
}

void Agent::BeginJet(float) {
    airborne = true;
    grounded = false;
    thrustRequested = false;
}

void Agent::FlyStep(float dt) {
    ApplyFlightGravity(dt);
    ApplyMoveForce(dt);
}

// Charges thrustCost once as the thrust is paid.
void Agent::PayThrust(float) { energy -= static_cast<float>(thrustCost); }

void Agent::ThrustStep(float dt) {
    // The sideways push follows facing: -1000 when facing left, +1000 otherwise.
    const auto force = facingLeft ? -static_cast<float>(thrustForce) : static_cast<float>(thrustForce);
    AddForce(Core::SmartPointer<Physics2D::Force>(CORE_NEW Physics2D::ConstantForce(Math::Vector2D(force, 0.0f), dt)));
}

// Landing enables refill and drops all forces and velocity, so the agent stops dead on touchdown.
void Agent::BeginWalk(float) {
    refillEnabled = true;
    jetting = false;
    airborne = false;
    grounded = true;
    thrustRequested = false;
    RemoveAllForces();
    SetVelocity(Math::Vector2D(0.0f, 0.0f));
}

// Weak gravity keeps the agent pressed to the ground while the move force acts.
void Agent::WalkStep(float dt) {
    RemoveAllForces();
    AddForce(Core::SmartPointer<Physics2D::Force>(CORE_NEW Physics2D::GravityForce(DOWN, WALK_GRAVITY)));
    ApplyMoveForce(dt);
}

void Agent::PlayStand(float) { SetCurrentAnimationIndex(kAnimStanding, false); }
void Agent::PlayWalk(float) { SetCurrentAnimationIndex(kAnimWalking, false); }
void Agent::PlayFly(float) { SetCurrentAnimationIndex(kAnimFlying, false); }
void Agent::PlayThrust(float) { SetCurrentAnimationIndex(kAnimThrusting, false); }

// Costs one life through ChangeLives, then clears the flag so the next collision pass decides
// anew.
void Agent::TakeHit(float) {
    ChangeLives(true);
    hitPending = false;
}
