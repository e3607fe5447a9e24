/*
 * Runs the walking robot through three state machines built from static tables. A patrol machine
 * swaps the velocity, a shooting machine reacts to the player and to blasts, and a damage machine
 * handles flame hits. A clone gets copies of its prototype's machines, and Save and Load write the
 * sprite, the machines and then the fields, in an order that must match. Each update clears
 * holdFire, reads collisions, starts the death animation when needed, steps the patrol, shooting
 * and damage machines in that order, and then applies explosion damage.
 */
#include "game/objects/MyGame_RobotAI.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Explosion.h"
#include "game/objects/MyGame_Flame.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Machine.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_SavedRanges.h"
#include "game/objects/MyGame_Projectile.h"
#include "game/objects/MyGame_Spawn.h"

CORE_IMPLEMENT_CLONED_OBJECT(RobotAI, "RobotAI")
MYGAME_SPRITE_MAKER(RobotAI)

namespace {
// This is the horizontal speed set on entering each patrol state.
constexpr float PATROL_SPEED = 5.0f;
constexpr float PATROL_TIME = 2.0f;
constexpr float SHOT_PAUSE = 0.5f;
constexpr float HIT_TIME = 0.5f;
// The values are row indices into the state tables, so LEFT and RIGHT must match the order of the
// patrol rows, and IDLE and HIT the order of the damage rows; change a table and its enum
// together.
enum PatrolState : int32_t { LEFT = 0, RIGHT = 1 };
enum DamageState : int32_t { IDLE = 0, HIT = 1 };

// One step down, never below 0: a count or hit points that reached 0 stay.
void StepDown(int32_t& value) {
    // For example, 1 becomes 0, and 0 stays 0.
    if (value > 0) --value;
}
}  // namespace

// Both plain constructors build fresh machines, while the copy constructor clones the prototype's
// machines instead.
RobotAI::RobotAI() { BuildMachines(); }

RobotAI::RobotAI(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {
    BuildMachines();
}

// CloneFor is given the prototype's machines and this robot, so each clone has its own machines
// rather than sharing the prototype's.
RobotAI::RobotAI(const RobotAI& prototype)
    : Brimwork::Sprite(prototype),
      behaviourSM(GameMachines::CloneFor(prototype.behaviourSM, this)),
      shootingSM(GameMachines::CloneFor(prototype.shootingSM, this)),
      DamagedSM(GameMachines::CloneFor(prototype.DamagedSM, this)) {}

// The machines are released in the reverse of the order they were built.
RobotAI::~RobotAI() {
    DamagedSM.Release();
    shootingSM.Release();
    behaviourSM.Release();
}

void RobotAI::BuildMachines() {
    using Row = GameMachines::StateRow<RobotAI>;
    using Link = GameMachines::TransitionRow<RobotAI>;
    // The tables are static, so they are built once and shared by every robot. Each row gives a
    // name, a time and the entry action.
    static const Row patrol[] = {
        {"LEFT", PATROL_TIME, &RobotAI::EnterLeft},
        {"RIGHT", PATROL_TIME, &RobotAI::EnterRight},
    };
    static const Link patrolLinks[] = {
        {LEFT, &RobotAI::Always, 0.0f, RIGHT},
        {RIGHT, &RobotAI::Always, 0.0f, LEFT},
    };
    // FrenzyMode is the only row that also carries ShootBurst and ExitFrenzyMode. ExitFrenzyMode
    // is the only place that clears hitByBlast.
    static const Row shooting[] = {
        {"Smode", 0.0f, &RobotAI::HoldFire},
        {"Shoot", 0.0f, &RobotAI::Shoot},
        {"FrenzyShooting", 0.0f, &RobotAI::EnterFrenzyShooting},
        {"FrenzyMode", 0.0f, &RobotAI::EnterFrenzyMode, &RobotAI::ShootBurst, &RobotAI::ExitFrenzyMode},
        {"Normal", 0.0f, &RobotAI::EnterNormal},
    };
    // Each link gives the state it leaves, a condition, a delay and the state it goes to.
    // EnterFrenzyMode and EnterFrenzyShooting each take 1 from frenzyShots. Starting from 10, the
    // fifth entry into FrenzyShooting, with its ring, leaves 0, and then FrenzyOver leads to
    // Normal, which refills the counter.
    static const Link shootingLinks[] = {
        {SMODE, &RobotAI::LostAgent, SHOT_PAUSE, NORMAL},
        {SMODE, &RobotAI::IsHitByBlast, 0.0f, FRENZY_MODE},
        {SMODE, &RobotAI::Always, 0.0f, SHOOT},
        {SHOOT, &RobotAI::Always, SHOT_PAUSE, SMODE},
        {SHOOT, &RobotAI::LostAgent, 0.0f, NORMAL},
        {FRENZY_SHOOTING, &RobotAI::FrenzyOver, 0.0f, NORMAL},
        {FRENZY_SHOOTING, &RobotAI::Always, SHOT_PAUSE, FRENZY_MODE},
        {FRENZY_MODE, &RobotAI::Always, 0.0f, FRENZY_SHOOTING},
        {NORMAL, &RobotAI::SeesAgent, 0.0f, SMODE},
        {NORMAL, &RobotAI::IsHitByBlast, 0.0f, FRENZY_MODE},
    };
    static const Row damage[] = {
        {"IDLE", 0.0f, &RobotAI::EnterIdle},
        {"HIT", HIT_TIME, &RobotAI::EnterHit},
    };
    static const Link damageLinks[] = {
        {IDLE, &RobotAI::IsBurningAlive, 0.0f, HIT},
        {HIT, &RobotAI::Always, 0.0f, IDLE},
    };
    // The machines start in RIGHT, Normal and IDLE.
    behaviourSM = GameMachines::Build(patrol, patrolLinks, RIGHT, this);
    shootingSM = GameMachines::Build(shooting, shootingLinks, NORMAL, this);
    DamagedSM = GameMachines::Build(damage, damageLinks, IDLE, this);
}

namespace {

// std::tie returns references, so Save reads these fields and Load writes them, in this fixed
// order.
auto SavedState(RobotAI& r) {
    return std::tie(r.sightRange, r.shotSpeed, r.holdFire, r.hitByBlast, r.hitPoints, r.frenzyShots, r.burning, r.dead);
}

}  // namespace

void RobotAI::Save(Core::File& file) {
    Brimwork::Sprite::Save(file);
    // The machines come after the sprite and before the fields, and Load reads them in the same
    // order.
    GameMachines::SaveAll(file, behaviourSM, shootingSM, DamagedSM);
    SavedFields::Save(file, SavedState(*this));
}

void RobotAI::Load(Core::File& file) {
    Brimwork::Sprite::Load(file);
    GameMachines::LoadAll(file, behaviourSM, shootingSM, DamagedSM);
    SavedFields::Load(file, SavedState(*this), SavedRanges::ROBOT);
}

void RobotAI::Destroy() {
    // The robot is removed first, and then its "robotText" caption.
    Brimwork::GameObject::Destroy();
    GameSpawn::DestroyCaption("robotText");
}

// Every saved field is set back to its starting value, matching the member initializers.
void RobotAI::OnStart() {
    sightRange = SIGHT_RANGE;
    shotSpeed = SHOT_SPEED;
    holdFire = false;
    hitByBlast = false;
    hitPoints = START_HIT_POINTS;
    frenzyShots = FRENZY_RINGS;
    burning = false;
    dead = false;
}

void RobotAI::Update(float dt) {
    const MyGame* game = GetGame();
    // Without a game or an active level, nothing runs: no collisions, no machines and no damage.
    if (!game || !game->levelActive) return;
    // holdFire, set when Smode is entered, is cleared at the start of every update, so it can only
    // block a Shoot within the same update.
    holdFire = false;
    CheckHits();
    // Hit points are never lost in a visible way after this point; the death animation is set and
    // played on every update from here on.
    if (hitPoints <= 0) {
        dead = true;
        SetCurrentAnimationIndex(ANIMATION_DIE, false);
        Play(true);
    }
    // The robot is removed only once the death animation reaches its end; its machines still step
    // during this update.
    if (GetCurrentAnimationIndex() == ANIMATION_DIE && IsEndOfAnimation()) Destroy();
    if (behaviourSM) behaviourSM->Update(dt);
    if (shootingSM) shootingSM->Update(dt);
    if (DamagedSM) DamagedSM->Update(dt);
    // Explosion damage comes after the machines, so a fall to 0 here shows on the next update.
    TakeExplosionDamage();
}

void RobotAI::CheckHits() {
    const Brimwork::CollisionQuery contacts = GetCollisionQuery();
    // Both flags latch: hitByBlast lasts until ExitFrenzyMode, and burning lasts until EnterIdle.
    if (contacts.IsCollidedWithSprite("blast", true)) hitByBlast = true;
    // Touching "flame" counts only while an object named "flame" can be found.
    if (contacts.IsCollidedWithSprite("flame", true) && GetObjectByName<Flame>("flame")) burning = true;
}

bool RobotAI::SeesAgent(float) {
    const Agent* agent = GetObjectByName<Agent>("agent");
    if (!agent) return false;
    return GameSpawn::IsWithin(GameSpawn::TruncatedOffset(*this, *agent), sightRange, SIGHT_HEIGHT);
}

void RobotAI::Shoot(float) {
    const Projectile* prototype = GetObjectByName<Projectile>("projectile");
    const Agent* agent = GetObjectByName<Agent>("agent");
    if (!prototype || !agent || holdFire) return;
    // shotSpeed is an int field and is converted to float for the shot.
    GameSpawn::FireAt(prototype, GetPosition(), agent->GetPosition(), static_cast<float>(shotSpeed));
}

void RobotAI::ShootBurst(float) {
    const Projectile* prototype = GetObjectByName<Projectile>("projectile");
    if (!prototype) return;
    // Five steps from 0 degrees in steps of 45; the step at 90 jumps to 135
    // without firing, so no shot goes straight up.
    float angle = 0.0f;
    // Trace: 0 and 45 fire; at 90 the angle jumps to 135 with no shot and no step of 45; then 135
    // and 180 fire, so there are four shots over five steps.
    for (int step = 0; step < 5; ++step) {
        if (angle == 90.0f) {
            angle = 135.0f;
            continue;
        }
        const Math::Vector2D direction = Math::Vector2D::FromAngle(angle);
        // Each shot starts 30 units out from the robot, along its own direction.
        GameSpawn::FireShot(prototype, GetPosition() + direction * BURST_MUZZLE, direction, BURST_SPEED);
        angle += 45.0f;
    }
}

void RobotAI::TakeExplosionDamage() {
    const Explosion* explosion = GetObjectByName<Explosion>("CExplo");
    if (!explosion) return;
    // The same reach is used on both axes, so the damage area is a square around the robot.
    if (!GameSpawn::IsWithin(GameSpawn::TruncatedOffset(*this, *explosion), EXPLOSION_REACH, EXPLOSION_REACH)) return;
    // One point and one bar piece are lost on each update that the explosion is in reach.
    StepDown(hitPoints);
    RemoveHealthBarPiece();
}

void RobotAI::RemoveHealthBarPiece() {
    // One "Chpbar" object is destroyed per call, and nothing happens if none is found.
    if (Brimwork::Sprite* piece = GetObjectByName<Brimwork::Sprite>("Chpbar")) piece->Destroy();
}

void RobotAI::EnterLeft(float) { SetVelocity(Math::Vector2D(-PATROL_SPEED, 0.0f)); }
void RobotAI::EnterRight(float) { SetVelocity(Math::Vector2D(PATROL_SPEED, 0.0f)); }
void RobotAI::HoldFire(float) { holdFire = true; }

void RobotAI::EnterFrenzyShooting(float dt) {
    StepDown(frenzyShots);
    ShootBurst(dt);
}

void RobotAI::EnterFrenzyMode(float) { StepDown(frenzyShots); }
void RobotAI::ExitFrenzyMode(float) { hitByBlast = false; }

// Returning to Normal refills frenzyShots to 10 for the next blast.
void RobotAI::EnterNormal(float) {
    holdFire = false;
    frenzyShots = FRENZY_RINGS;
}

// burning is cleared on returning to IDLE, so another hit needs a new touch of the flame.
void RobotAI::EnterIdle(float) {
    burning = false;
    SetCurrentAnimationIndex(ANIMATION_RUN, false);
}

// Each entry into HIT costs one point and switches to the burn animation.
void RobotAI::EnterHit(float) {
    StepDown(hitPoints);
    SetCurrentAnimationIndex(ANIMATION_BURN, false);
}

bool RobotAI::LostAgent(float dt) { return !SeesAgent(dt); }
bool RobotAI::IsHitByBlast(float) { return hitByBlast; }
bool RobotAI::FrenzyOver(float) { return frenzyShots == 0; }
// A dead robot takes no more flame hits.
bool RobotAI::IsBurningAlive(float) { return burning && !dead; }
bool RobotAI::Always(float) { return true; }
