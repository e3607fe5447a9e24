#include "game/objects/MyGame_Agent.h"

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"

CORE_IMPLEMENT_CLONED_OBJECT(Agent, "Agent")
MYGAME_SPRITE_MAKER(Agent)

Agent::Agent() = default;
Agent::Agent(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}
Agent::Agent(const Agent& prototype) : Brimwork::Sprite(prototype) {}
Agent::~Agent() = default;

void Agent::Save(Core::File& file) { Brimwork::Sprite::Save(file); }
void Agent::Load(Core::File& file) { Brimwork::Sprite::Load(file); }
void Agent::OnStart() {}
void Agent::Update(float) {}
void Agent::HandleInput(float) {}
void Agent::DrainEnergy(float) {}
void Agent::UpdateEnergy(float) {}
void Agent::ShowLives() {}
void Agent::ChangeLives(bool) {}
void Agent::LoseLife() {}
void Agent::HandleCollisions() {}
void Agent::ApplyMoveForce(float) {}
void Agent::ApplyFlightGravity(float) {}
bool Agent::NotMoving(float) { return !moving; }
bool Agent::NotJetting(float) { return !jetting; }
bool Agent::NotThrusting(float) { return !thrustRequested; }
bool Agent::CanWalk(float) { return moving && !jetting && !airborne; }
bool Agent::CanThrustInAir(float) { return thrustRequested && airborne; }
bool Agent::IsJetting(float) { return jetting; }
bool Agent::IsThrustRequested(float) { return thrustRequested; }
bool Agent::IsStanding(float) { return standingContact; }
bool Agent::IsFalling(float) { return false; }
bool Agent::IsHitPending(float) { return hitPending; }
bool Agent::Always(float) { return true; }
void Agent::BeginFall(float) {}
void Agent::BeginJet(float) {}
void Agent::FlyStep(float) {}
void Agent::PayThrust(float) {}
void Agent::ThrustStep(float) {}
void Agent::BeginWalk(float) {}
void Agent::WalkStep(float) {}
void Agent::PlayStand(float) {}
void Agent::PlayWalk(float) {}
void Agent::PlayFly(float) {}
void Agent::PlayThrust(float) {}
void Agent::TakeHit(float) {}
void Agent::BuildMachines() {}
Agent::Machine* BuildAgentMovementSM(Agent*) { return nullptr; }
Agent::Machine* BuildAgentAnimateSM(Agent*) { return nullptr; }
Agent::Machine* BuildAgentHitSM(Agent*) { return nullptr; }
