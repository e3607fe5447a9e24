/*
 * Runs the mini-boss as a seven-state machine built from tables. Each update first reads the
 * player's distance into attackZone and applies flame damage, then steps the machine, so
 * transitions see this frame's zone. From Normal the zone chooses a shock wave, a laser or the far
 * projectile cycle, and every path ends in Stunned, the only window where hit points can fall.
 * Save and Load share one field order through SavedState.
 */
#include "game/objects/MyGame_MiniBossAI.h"

#include <cstdlib>

#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Laser.h"
#include "game/objects/MyGame_Machine.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_SavedRanges.h"
#include "game/objects/MyGame_Projectile.h"
#include "game/objects/MyGame_Spawn.h"

CORE_IMPLEMENT_CLONED_OBJECT(MiniBossAI, "MiniBossAI")
MYGAME_SPRITE_MAKER(MiniBossAI)

namespace {
// The distance bands include their limits on |dx|. For example, dx -450 passes 200 but not 600,
// giving ZONE_MIDDLE, while |dx| 1001 gives ZONE_NONE.
constexpr int32_t LEVEL_HEIGHT = 150;
constexpr int32_t NEAR_REACH = 200;
constexpr int32_t MIDDLE_REACH = 600;
constexpr int32_t FAR_REACH = 1000;
constexpr float RISE_SPEED = 20.0f;
constexpr float LASER_SPEED = 30.0f;
constexpr float LASER_ANGLE = 210.0f;
constexpr float SHOCKWAVE_LIFE = 2.0f;
constexpr float LASER_LIFE = 1.0f;
}  // namespace

MiniBossAI::MiniBossAI() { BuildMachines(); }

MiniBossAI::MiniBossAI(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {
    BuildMachines();
}

MiniBossAI::MiniBossAI(const MiniBossAI& prototype)
    : Brimwork::Sprite(prototype), SM(GameMachines::CloneFor(prototype.SM, this)) {}

MiniBossAI::~MiniBossAI() { SM.Release(); }

void MiniBossAI::BuildMachines() {
    using Row = GameMachines::StateRow<MiniBossAI>;
    using Link = GameMachines::TransitionRow<MiniBossAI>;
    // Rows must stay in AttackState order, since Build indexes the state list by each link's from
    // field. The third column is the enter action, so ShockWave and FireLaser fire once per entry.
    static const Row states[] = {
        {"Shockwave", 0.0f, &MiniBossAI::ShockWave},
        {"FarLaser2", 0.5f, &MiniBossAI::EnterFarLaser2},
        {"FlamingBreath", 0.0f, &MiniBossAI::FireLaser},
        {"FarLaser1", 1.0f, &MiniBossAI::EnterFarLaser1},
        {"Normal", 0.0f, &MiniBossAI::EnterNormal},
        {"Return", 1.75f, &MiniBossAI::EnterReturn},
        {"Stunned", 3.0f, &MiniBossAI::EnterStunned, nullptr, &MiniBossAI::ExitStunned},
    };
    // A state checks its links in table order. FarLaser1 and FarLaser2 each add one to
    // attackCount, so the far cycle runs FarLaser1, FarLaser2 (count 2, AttacksLeft), FarLaser1,
    // FarLaser2 (count 4, AttacksDone), then Return.
    static const Link links[] = {
        {SHOCKWAVE, &MiniBossAI::Always, 1.0f, STUNNED},
        {FAR_LASER_2, &MiniBossAI::AttacksLeft, 0.0f, FAR_LASER_1},
        {FAR_LASER_2, &MiniBossAI::AttacksDone, 0.0f, RETURN},
        {FLAMING_BREATH, &MiniBossAI::Always, 0.0f, STUNNED},
        {FAR_LASER_1, &MiniBossAI::Always, 0.0f, FAR_LASER_2},
        {NORMAL, &MiniBossAI::IsFar, 0.0f, FAR_LASER_1},
        {NORMAL, &MiniBossAI::IsNear, 0.0f, SHOCKWAVE},
        {NORMAL, &MiniBossAI::IsMiddle, 0.0f, FLAMING_BREATH},
        {RETURN, &MiniBossAI::Always, 0.0f, STUNNED},
        {STUNNED, &MiniBossAI::Always, 0.0f, NORMAL},
    };
    SM = GameMachines::Build(states, links, NORMAL, this);
}

namespace {

// std::tie yields references, so Save writes and Load fills these members in this one order.
auto SavedState(MiniBossAI& m) {
    return std::tie(m.shotSpeed, m.attackZone, m.attackCount, m.vulnerable, m.hitPoints, m.maxHitPoints,
                    m.flameContact, m.active);
}

}  // namespace

// The file holds the sprite block, then the machine, then the fields, and Load must read them in
// that order.
void MiniBossAI::Save(Core::File& file) {
    Brimwork::Sprite::Save(file);
    GameMachines::SaveAll(file, SM);
    SavedFields::Save(file, SavedState(*this));
}

void MiniBossAI::Load(Core::File& file) {
    Brimwork::Sprite::Load(file);
    GameMachines::LoadAll(file, SM);
    SavedFields::Load(file, SavedState(*this), SavedRanges::MINI_BOSS);
}

// Start values for every field. With active false, Update does nothing until active is set true.
void MiniBossAI::OnStart() {
    shotSpeed = SHOT_SPEED;
    attackZone = ZONE_NONE;
    attackCount = 0;
    vulnerable = false;
    hitPoints = MAX_HIT_POINTS;
    maxHitPoints = MAX_HIT_POINTS;
    flameContact = false;
    active = false;
}

void MiniBossAI::Update(float dt) {
    if (!active) return;
    ClassifyAgent();
    CheckFlame();
    if (SM) SM->Update(dt);
}

void MiniBossAI::ClassifyAgent() {
    const Agent* agent = GetObjectByName<Agent>("agent");
    // Without an "agent" object, attackZone keeps its last value.
    if (!agent) return;
    const GameSpawn::Offset offset = GameSpawn::TruncatedOffset(*this, *agent);
    if (std::llabs(offset.dy) > LEVEL_HEIGHT) return;
    const long long distance = std::llabs(offset.dx);
    attackZone = distance <= NEAR_REACH ? ZONE_NEAR
               : distance <= MIDDLE_REACH ? ZONE_MIDDLE
               : distance <= FAR_REACH ? ZONE_FAR
                                       : ZONE_NONE;
}

void MiniBossAI::CheckFlame() {
    flameContact = GetCollisionQuery().IsCollidedWithSprite("flame", true);
    // flameContact is refreshed on every update, even while the boss is not vulnerable.
    if (!vulnerable || !flameContact) return;
    // wasStanding stops the count at 0 and lets only the step from 1 to 0 request the defeat
    // level.
    const bool wasStanding = hitPoints > 0;
    if (wasStanding) --hitPoints;
    // Defeat: back to the title menu, once, at the start of the next frame.
    if (wasStanding && hitPoints <= 0) {
        if (Brimwork::Game* game = Brimwork::Game::GetInstance()) game->GoToLevel(DEFEAT_LEVEL);
    }
}

void MiniBossAI::ShockWave(float) {
    const Brimwork::Sprite* prototype = GetObjectByName<Brimwork::Sprite>("shockwave");
    const Math::Vector2D at(GetPositionX() - 70.0f, GetPositionY() - 64.0f);
    auto* wave = static_cast<Brimwork::Sprite*>(GameSpawn::ClonePrototype(prototype, "cpySW", at));
    // Nothing more happens when no clone comes back.
    if (!wave) return;
    wave->SetVisible(true);
    const Math::Vector2D direction = Math::Vector2D::FromAngle(180.0f);
    wave->SetDirection(direction.x, direction.y);
    // With shotSpeed 45 the wave moves at -90 in x, twice a projectile's speed.
    wave->SetVelocity(Math::Vector2D(-2.0f * static_cast<float>(shotSpeed), 0.0f));
    wave->SetFlipHorizontal(true);
    wave->SetFlipVertical(true);
    wave->SetLifeTime(SHOCKWAVE_LIFE);
    GameSpawn::AddToLayer(wave, GameSpawn::PLAY_LAYER);
}

void MiniBossAI::FireLaser(float) {
    const Laser* prototype = GetObjectByName<Laser>("laser");
    const Math::Vector2D at(GetPositionX() - 10.0f, GetPositionY() + 40.0f);
    Brimwork::GameObject* laser = GameSpawn::ClonePrototype(prototype, "Claser", at);
    if (!laser) return;
    laser->SetLifeTime(LASER_LIFE);
    const Math::Vector2D direction = Math::Vector2D::FromAngle(LASER_ANGLE);
    laser->SetDirection(direction.x, direction.y);
    // The laser's velocity is its direction at 210 degrees scaled by 30, and it lives for 1
    // second.
    laser->SetVelocity(direction * LASER_SPEED);
    GameSpawn::AddToLayer(laser, GameSpawn::PLAY_LAYER);
}

void MiniBossAI::FireProjectile(int32_t offset) {
    const Projectile* prototype = GetObjectByName<Projectile>("projectile");
    // With PROJECTILE_OFFSET -64 the shot starts at x - 128 and y - 64, heading at 180 degrees at
    // shotSpeed.
    const Math::Vector2D at(GetPositionX() - 128.0f, GetPositionY() + static_cast<float>(offset));
    GameSpawn::FireShot(prototype, at, Math::Vector2D::FromAngle(180.0f), static_cast<float>(shotSpeed));
}

// Stops the rise that FarLaser1 began; AttacksLeft and AttacksDone test the count set here.
void MiniBossAI::EnterFarLaser2(float) {
    ++attackCount;
    SetVelocity(Math::Vector2D(0.0f, 0.0f));
}

void MiniBossAI::EnterFarLaser1(float) {
    ++attackCount;
    FireProjectile(PROJECTILE_OFFSET);
    SetVelocity(Math::Vector2D(0.0f, RISE_SPEED));
}

// Clearing attackZone requires a fresh reading before the next attack, so while the player is out
// of vertical reach the boss waits in Normal.
void MiniBossAI::EnterNormal(float) {
    SetCurrentAnimationIndex(ANIMATION_NORMAL, false);
    SetVelocity(Math::Vector2D(0.0f, 0.0f));
    attackCount = 0;
    attackZone = ZONE_NONE;
}

// Moves at -RISE_SPEED, the opposite of FarLaser1's velocity, and fires one last projectile.
void MiniBossAI::EnterReturn(float) {
    SetVelocity(Math::Vector2D(0.0f, -RISE_SPEED));
    FireProjectile(PROJECTILE_OFFSET);
}

// vulnerable holds from this entry until ExitStunned, the only window in which CheckFlame deducts
// hit points.
void MiniBossAI::EnterStunned(float) {
    SetVelocity(Math::Vector2D(0.0f, 0.0f));
    SetCurrentAnimationIndex(ANIMATION_STUNNED, false);
    vulnerable = true;
}

void MiniBossAI::ExitStunned(float) { vulnerable = false; }

bool MiniBossAI::AttacksLeft(float) { return attackCount < FAR_ATTACKS; }
bool MiniBossAI::AttacksDone(float) { return attackCount == FAR_ATTACKS; }
bool MiniBossAI::IsFar(float) { return attackZone == ZONE_FAR; }
bool MiniBossAI::IsNear(float) { return attackZone == ZONE_NEAR; }
bool MiniBossAI::IsMiddle(float) { return attackZone == ZONE_MIDDLE; }
bool MiniBossAI::Always(float) { return true; }
