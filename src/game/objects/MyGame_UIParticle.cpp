/*
 * Adds a two-state visibility machine to a particle system: Visible shows the system and
 * NotVisible hides it, and a left-button trigger leads back to Visible. Both ordinary constructors
 * build a fresh machine, while the prototype copy clones the prototype's machine bound to the new
 * object; the destructor releases it. Save and Load handle the machine after the base block, so
 * the two must keep that order.
 */
#include "game/objects/MyGame_UIParticle.h"

#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_Machine.h"
#include "input/Input_Mouse.h"

CORE_IMPLEMENT_CLONED_OBJECT(UIParticle, "UIParticle")
MYGAME_PARTICLE_MAKER(UIParticle)

namespace {
// Indices into the states table below, so they must follow its row order.
enum ParticleState : int32_t { VISIBLE = 0, NOT_VISIBLE = 1 };
constexpr float SHOW_TIME = 2.0f;
constexpr int32_t LEFT_BUTTON = 0;
}  // namespace

UIParticle::UIParticle() { BuildMachines(); }

UIParticle::UIParticle(const Core::String& texturePath, uint32_t particleCount, float boundingBoxSize,
                       const Math::Vector2D& gravity)
    : Brimwork::ParticleSystem(texturePath, particleCount, boundingBoxSize, gravity) {
    BuildMachines();
}

UIParticle::UIParticle(const UIParticle& prototype)
    : Brimwork::ParticleSystem(prototype), particleSM(GameMachines::CloneFor(prototype.particleSM, this)) {}

UIParticle::~UIParticle() { particleSM.Release(); }

void UIParticle::BuildMachines() {
    using Row = GameMachines::StateRow<UIParticle>;
    using Link = GameMachines::TransitionRow<UIParticle>;
    // The static tables are shared by every instance; Build binds them to this object.
    static const Row states[] = {
        {"Visible", SHOW_TIME, &UIParticle::Show},
        {"NotVisible", 0.0f, &UIParticle::Hide},
    };
    static const Link links[] = {
        {VISIBLE, &UIParticle::Always, 0.0f, NOT_VISIBLE},
        {NOT_VISIBLE, &UIParticle::IsClicked, 0.0f, VISIBLE},
    };
    particleSM = GameMachines::Build(states, links, NOT_VISIBLE, this);
}

void UIParticle::Save(Core::File& file) {
    Brimwork::ParticleSystem::Save(file);
    GameMachines::SaveAll(file, particleSM);
}

void UIParticle::Load(Core::File& file) {
    Brimwork::ParticleSystem::Load(file);
    GameMachines::LoadAll(file, particleSM);
}

void UIParticle::OnStart() { SetGravity(Math::Vector2D(1.0f, 2.0f)); }

void UIParticle::Show(float) { SetVisible(true); }
void UIParticle::Hide(float) { SetVisible(false); }
bool UIParticle::Always(float) { return true; }

bool UIParticle::IsClicked(float) {
    Input::Mouse* mouse = Input::Mouse::GetInstance();
    return mouse && mouse->IsTriggered(LEFT_BUTTON);
}
