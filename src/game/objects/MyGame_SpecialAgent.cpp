/*
 * Runs the screen figure on a two-state machine. Each state lasts one second and hands over
 * unconditionally, so the figure alternates DOWN and UP for as long as it updates, and each entry
 * sets a fresh velocity. A clone gets its own copy of the prototype's machine, bound to itself.
 * Save and Load keep one order: the sprite block, the machine, then bobSpeed and holdPosition.
 */
#include "game/objects/MyGame_SpecialAgent.h"

#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Machine.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_SavedRanges.h"

CORE_IMPLEMENT_CLONED_OBJECT(SpecialAgent, "SpecialAgent")
MYGAME_SPRITE_MAKER(SpecialAgent)

namespace {
// Leftward drift of the figure.
constexpr float DRIFT_SPEED = 30.0f;
// Indices of the two state rows; the transitions and the initial state refer to them.
enum MovementState : int32_t { DOWN = 0, UP = 1 };
}  // namespace

SpecialAgent::SpecialAgent() { BuildMachines(); }

SpecialAgent::SpecialAgent(const std::vector<Brimwork::SpriteAnimation*>& animations)
    : Brimwork::Sprite(animations) {
    BuildMachines();
}

SpecialAgent::SpecialAgent(const SpecialAgent& prototype)
    : Brimwork::Sprite(prototype), MovementSM(GameMachines::CloneFor(prototype.MovementSM, this)) {}

SpecialAgent::~SpecialAgent() { MovementSM.Release(); }

void SpecialAgent::BuildMachines() {
    using Row = GameMachines::StateRow<SpecialAgent>;
    using Link = GameMachines::TransitionRow<SpecialAgent>;
    // The tables are static, so they are built once and shared by every instance's build.
    static const Row states[] = {
        {"DOWN", 1.0f, &SpecialAgent::EnterDown},
        {"UP", 1.0f, &SpecialAgent::EnterUp},
    };
    static const Link transitions[] = {
        {DOWN, &SpecialAgent::Always, 0.0f, UP},
        {UP, &SpecialAgent::Always, 0.0f, DOWN},
    };
    // UP is the initial state.
    MovementSM = GameMachines::Build(states, transitions, UP, this);
}

void SpecialAgent::Save(Core::File& file) {
    Brimwork::Sprite::Save(file);
    GameMachines::SaveAll(file, MovementSM);
    // Written after the machine, in the order Load reads them.
    SavedFields::Save(file, std::tie(bobSpeed, holdPosition));
}

void SpecialAgent::Load(Core::File& file) {
    Brimwork::Sprite::Load(file);
    GameMachines::LoadAll(file, MovementSM);
    // An out-of-range value fails the stream and leaves both fields unchanged. For example,
    // holdPosition 2 is refused (0 to 1), and bobSpeed must equal BOB_SPEED.
    SavedFields::Load(file, std::tie(bobSpeed, holdPosition), SavedRanges::SPECIAL_AGENT);
}

void SpecialAgent::OnStart() {
    // Any holdPosition set before the start is cleared here.
    bobSpeed = BOB_SPEED;
    holdPosition = 0;
}

void SpecialAgent::Update(float dt) {
    if (MovementSM) MovementSM->Update(dt);
}

void SpecialAgent::Destroy() {
    // The figure goes first, whatever the lookups find.
    Brimwork::GameObject::Destroy();
    auto* flaming = GetObjectByName<Brimwork::ParticleSystem>("FlamingParticle");
    auto* loading = GetObjectByName<Brimwork::Sprite>("loading");
    auto* clouds = GetObjectByName<Brimwork::ParticleSystem>("Cloud_Effect");
    if (!flaming || !loading || !clouds) return;
    flaming->Destroy();
    clouds->Destroy();
    loading->Destroy();
}

void SpecialAgent::EnterDown(float) {
    const auto speed = static_cast<float>(bobSpeed);
    // With bobSpeed 2 and holdPosition 0, DOWN sets (-30, -2) and UP sets (-30, 2): a drift of 30
    // units a second leftwards, bobbing each second. Holding gives (-2, 0) and (2, 0) instead.
    SetVelocity(holdPosition ? Math::Vector2D(-speed, 0.0f) : Math::Vector2D(-DRIFT_SPEED, -speed));
}

void SpecialAgent::EnterUp(float) {
    const auto speed = static_cast<float>(bobSpeed);
    SetVelocity(holdPosition ? Math::Vector2D(speed, 0.0f) : Math::Vector2D(-DRIFT_SPEED, speed));
}

// The condition of both transitions, so a state's duration alone decides the switch.
bool SpecialAgent::Always(float) { return true; }
