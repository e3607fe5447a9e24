/*
 * Runs the flying robot through three state machines: movement, attack and damage. On each update,
 * TrackAgent caches the facing and two range flags that the machines' conditions read. A touch of
 * flame drops the hit points to 0 at once, and any later death starts the death animation a single
 * time. Explosions take a point on each update in reach. Save and Load write the sprite, the
 * machines and then the fields, in an order that must match.
 */
#include "game/objects/MyGame_RobotBirdAI.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Explosion.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Machine.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_SavedRanges.h"
#include "game/objects/MyGame_Projectile.h"
#include "game/objects/MyGame_Spawn.h"

CORE_IMPLEMENT_CLONED_OBJECT(RobotBirdAI, "RobotBirdAI")
MYGAME_SPRITE_MAKER(RobotBirdAI)

namespace {
// This speed is used on both axes for the diagonal legs, and alone for the level legs.
constexpr float FLIGHT_SPEED = 10.0f;
// This time goes with the two diagonal rows, NW and SE.
constexpr float SWOOP_TIME = 2.5f;
// This time goes with the two level rows, S3 and RIGHT.
constexpr float PASS_TIME = 5.0f;
constexpr float SHOT_PAUSE = 0.5f;
constexpr float HIT_TIME = 0.5f;
// IDLE and HIT are indices into the damage rows, so they must follow that table's order.
enum DamageState : int32_t { IDLE = 0, HIT = 1 };
}  // namespace

RobotBirdAI::RobotBirdAI() { BuildMachines(); }

RobotBirdAI::RobotBirdAI(const std::vector<Brimwork::SpriteAnimation*>& animations)
    : Brimwork::Sprite(animations) {
    BuildMachines();
}

RobotBirdAI::RobotBirdAI(const RobotBirdAI& prototype)
    : Brimwork::Sprite(prototype),
      movementSM(GameMachines::CloneFor(prototype.movementSM, this)),
      attackSM(GameMachines::CloneFor(prototype.attackSM, this)),
      DamagedSM(GameMachines::CloneFor(prototype.DamagedSM, this)) {}

RobotBirdAI::~RobotBirdAI() {
    DamagedSM.Release();
    attackSM.Release();
    movementSM.Release();
}

void RobotBirdAI::BuildMachines() {
    using Row = GameMachines::StateRow<RobotBirdAI>;
    using Link = GameMachines::TransitionRow<RobotBirdAI>;
    // The route starts at RIGHT. When agentNear holds, it goes to NW, then SE, then back to RIGHT;
    // otherwise it goes to S3 and back to RIGHT. S3 and RIGHT also carry FaceLeft and FaceRight,
    // which set flipped.
    static const Row movement[] = {
        {"NW", SWOOP_TIME, &RobotBirdAI::EnterNW},
        {"SE", SWOOP_TIME, &RobotBirdAI::EnterSE},
        {"S3", PASS_TIME, &RobotBirdAI::EnterS3, &RobotBirdAI::FaceLeft},
        {"RIGHT", PASS_TIME, &RobotBirdAI::EnterRight, &RobotBirdAI::FaceRight},
    };
    static const Link movementLinks[] = {
        {NW, &RobotBirdAI::Always, 0.0f, SE},
        {SE, &RobotBirdAI::Always, 0.0f, RIGHT},
        {S3, &RobotBirdAI::Always, 0.0f, RIGHT},
        {RIGHT, &RobotBirdAI::IsAgentNear, 0.0f, NW},
        {RIGHT, &RobotBirdAI::Always, 0.0f, S3},
    };
    // Calm and Agro have no actions; only entering Shoot fires.
    static const Row attack[] = {
        {"Shoot", SHOT_PAUSE, &RobotBirdAI::ShootAtAgent},
        {"Calm", 0.0f},
        {"Agro", 0.0f},
    };
    // While the player stays in range, the machine alternates between Agro and Shoot, firing once
    // per entry into Shoot. Leaving the range from either state goes to Calm.
    static const Link attackLinks[] = {
        {SHOOT, &RobotBirdAI::IsAgentInRange, 0.0f, AGRO},
        {SHOOT, &RobotBirdAI::IsAgentOutOfRange, 0.0f, CALM},
        {CALM, &RobotBirdAI::IsAgentInRange, 0.0f, AGRO},
        {AGRO, &RobotBirdAI::IsAgentInRange, 0.0f, SHOOT},
        {AGRO, &RobotBirdAI::IsAgentOutOfRange, 0.0f, CALM},
    };
    static const Row damage[] = {
        {"IDLE", 0.0f, &RobotBirdAI::EnterIdle},
        {"HIT", HIT_TIME, &RobotBirdAI::EnterHit},
    };
    static const Link damageLinks[] = {
        {IDLE, &RobotBirdAI::IsDamagedAlive, 0.0f, HIT},
        {HIT, &RobotBirdAI::Always, 0.0f, IDLE},
    };
    // The machines start in RIGHT, Calm and IDLE.
    movementSM = GameMachines::Build(movement, movementLinks, RIGHT, this);
    attackSM = GameMachines::Build(attack, attackLinks, CALM, this);
    DamagedSM = GameMachines::Build(damage, damageLinks, IDLE, this);
}

namespace {

// One step down, never below 0: hit points that reached 0 stay.
void StepDown(int32_t& value) {
    // For example, 1 becomes 0, and 0 stays 0.
    if (value > 0) --value;
}

auto SavedState(RobotBirdAI& b) {
    // std::tie returns references, so Save reads these fields and Load writes them, in this fixed
    // order.
    return std::tie(b.flipped, b.agentNear, b.agentInRange, b.hitPoints, b.damaged, b.dead);
}

}  // namespace

void RobotBirdAI::Save(Core::File& file) {
    Brimwork::Sprite::Save(file);
    GameMachines::SaveAll(file, movementSM, attackSM, DamagedSM);
    SavedFields::Save(file, SavedState(*this));
}

void RobotBirdAI::Load(Core::File& file) {
    Brimwork::Sprite::Load(file);
    GameMachines::LoadAll(file, movementSM, attackSM, DamagedSM);
    SavedFields::Load(file, SavedState(*this), SavedRanges::ROBOT_BIRD);
}

void RobotBirdAI::Destroy() {
    Brimwork::GameObject::Destroy();
    // The bird is removed first, and then its "birdtalk" caption.
    GameSpawn::DestroyCaption("birdtalk");
}

// Every saved field is set back to its starting value.
void RobotBirdAI::OnStart() {
    flipped = false;
    agentNear = false;
    agentInRange = false;
    hitPoints = START_HIT_POINTS;
    damaged = false;
    dead = false;
}

void RobotBirdAI::Update(float dt) {
    const MyGame* game = GetGame();
    if (!game || !game->levelActive) return;
    // This flip uses the flipped value left by the previous update, which TrackAgent and then the
    // movement machine both wrote.
    SetFlipHorizontal(flipped);
    TrackAgent();
    if (movementSM) movementSM->Update(dt);
    if (attackSM) attackSM->Update(dt);
    // Burning is checked between the attack and damage machines, so a flame death is seen before
    // the damage machine steps.
    CheckBurn();
    if (DamagedSM) DamagedSM->Update(dt);
    TakeExplosionDamage();
}

void RobotBirdAI::TrackAgent() {
    const Agent* agent = GetObjectByName<Agent>("agent");
    if (!agent) return;
    const GameSpawn::Offset offset = GameSpawn::TruncatedOffset(*this, *agent);
    // A dx of 0 also counts as flipped.
    flipped = offset.dx >= 0;
    // Both flags share RANGE_Y and differ only in their horizontal reach.
    agentNear = GameSpawn::IsWithin(offset, NEAR_RANGE_X, RANGE_Y);
    agentInRange = GameSpawn::IsWithin(offset, SHOT_RANGE_X, RANGE_Y);
}

void RobotBirdAI::ShootAtAgent(float) {
    const Projectile* prototype = GetObjectByName<Projectile>("projectile");
    const Agent* agent = GetObjectByName<Agent>("agent");
    if (!prototype || !agent) return;
    GameSpawn::FireAt(prototype, GetPosition(), agent->GetPosition(), SHOT_SPEED);
}

void RobotBirdAI::CheckBurn() {
    // Touching flame sets the hit points to 0 outright, so the death below starts during the same
    // update.
    if (GetCollisionQuery().IsCollidedWithSprite("flame", true)) hitPoints = 0;
    // The dead guard starts the death animation only once.
    if (!dead && hitPoints <= 0) {
        dead = true;
        SetCurrentAnimationIndex(ANIMATION_DIE, false);
        Play(true);
    }
    // The bird is removed only when the death animation reaches its end.
    if (dead && GetCurrentAnimationIndex() == ANIMATION_DIE && IsEndOfAnimation()) Destroy();
}

void RobotBirdAI::TakeExplosionDamage() {
    const Explosion* explosion = GetObjectByName<Explosion>("CExplo");
    // A point is lost on each update in reach, down to 0, and the death follows on the next
    // CheckBurn.
    if (explosion &&
        GameSpawn::IsWithin(GameSpawn::TruncatedOffset(*this, *explosion), EXPLOSION_REACH, EXPLOSION_REACH))
        StepDown(hitPoints);
}

void RobotBirdAI::EnterNW(float) { SetVelocity(Math::Vector2D(-FLIGHT_SPEED, FLIGHT_SPEED)); }
void RobotBirdAI::EnterSE(float) { SetVelocity(Math::Vector2D(-FLIGHT_SPEED, -FLIGHT_SPEED)); }
void RobotBirdAI::EnterS3(float) { SetVelocity(Math::Vector2D(-FLIGHT_SPEED, 0.0f)); }
void RobotBirdAI::EnterRight(float) { SetVelocity(Math::Vector2D(FLIGHT_SPEED, 0.0f)); }
void RobotBirdAI::FaceLeft(float) { flipped = true; }
void RobotBirdAI::FaceRight(float) { flipped = false; }

// damaged is cleared on returning to IDLE.
void RobotBirdAI::EnterIdle(float) {
    damaged = false;
    SetCurrentAnimationIndex(ANIMATION_BIRD, false);
}

// Each entry into HIT costs one point and switches to the burn animation.
void RobotBirdAI::EnterHit(float) {
    StepDown(hitPoints);
    SetCurrentAnimationIndex(ANIMATION_BURN, false);
}

bool RobotBirdAI::IsAgentNear(float) { return agentNear; }
bool RobotBirdAI::IsAgentInRange(float) { return agentInRange; }
bool RobotBirdAI::IsAgentOutOfRange(float) { return !agentInRange; }
// A dead bird takes no more hits.
bool RobotBirdAI::IsDamagedAlive(float) { return damaged && !dead; }
bool RobotBirdAI::Always(float) { return true; }
