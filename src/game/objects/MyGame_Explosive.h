#pragma once
// What the two explosive classes share: the throw by the energy shot and the
// explosion they leave.

#include <cstdint>
#include <vector>

#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_StateMachine.h"
#include "game/objects/MyGame_Machine.h"
#include "game/objects/MyGame_SavedFields.h"
#include "math/Math_Vector2D.h"

namespace Explosive {

// Speed the object is thrown at.
inline constexpr float THROW_SPEED = 50.0f;
// The smallest upward share of the throw before it is normalised.
inline constexpr float MIN_LIFT = 0.2f;
inline constexpr float FUSE_TIME = 1.0f;
inline constexpr float EXPLOSION_LIFE = 0.1f;

// The velocity a blast moving at blastVelocity gives the object: mirrored
// about the horizontal, always upward by at least MIN_LIFT, at THROW_SPEED.
Math::Vector2D ThrowVelocity(const Math::Vector2D& blastVelocity);

// The last "blast" among the object's geometry contacts throws it; true
// when one did.
bool CheckBlast(Brimwork::Sprite& object);

// A clone "CExplo" of the "explosion" prototype at the object's position
// for 0.1 s; nothing without the prototype.
void Explode(const Brimwork::Sprite& object);

// The order in which a class's destruction machine lists its two states.
enum class StateOrder { HIT_FIRST, IDLE_FIRST };

// The design both classes share, one instance per class Self (the machine's
// owner is this part of the object, so the machine is built before Self
// exists): thrown by a blast, then a one-second fuse that a second blast
// does not shorten (the condition must hold for 1 s of checks), then the
// explosion and the object's removal in the next frame step.
template <class Self, StateOrder Order>
class ExplosiveSprite : public Brimwork::Sprite {
public:
    static constexpr int32_t HIT = Order == StateOrder::HIT_FIRST ? 0 : 1;
    static constexpr int32_t IDLE = 1 - HIT;

    void Save(Core::File& file) override {
        Brimwork::Sprite::Save(file);
        GameMachines::SaveAll(file, DestroySM);
        SavedFields::Save(file, std::tie(destroyNow, pushed));
    }
    void Load(Core::File& file) override {
        Brimwork::Sprite::Load(file);
        GameMachines::LoadAll(file, DestroySM);
        SavedFields::Load(file, std::tie(destroyNow, pushed));
    }
    void OnStart() override {
        destroyNow = false;
        pushed = false;
    }
    void Update(float dt) override {
        CheckBlast();
        if (DestroySM) DestroySM->Update(dt);
    }
    void CheckBlast() {
        if (Explosive::CheckBlast(*this)) pushed = true;
        if (destroyNow) {
            Explode(*this);
            Destroy();
        }
    }

    bool destroyNow = false;
    // Set by the first blast and never cleared.
    bool pushed = false;
    Core::SmartPointer<Brimwork::StateMachine<ExplosiveSprite>> DestroySM;

protected:
    ExplosiveSprite() { BuildMachines(); }
    explicit ExplosiveSprite(const std::vector<Brimwork::SpriteAnimation*>& animations)
        : Brimwork::Sprite(animations) {
        BuildMachines();
    }
    ExplosiveSprite(const ExplosiveSprite& prototype)
        : Brimwork::Sprite(prototype), DestroySM(GameMachines::CloneFor(prototype.DestroySM, this)) {}
    ~ExplosiveSprite() override { DestroySM.Release(); }

private:
    void BuildMachines() {
        using Row = GameMachines::StateRow<ExplosiveSprite>;
        using Link = GameMachines::TransitionRow<ExplosiveSprite>;
        constexpr float HIT_TIME = 2.0f;
        const Row hit{"HIT", HIT_TIME, &ExplosiveSprite::EnterHit};
        const Row idle{"IDLE", 0.0f};
        const Row states[] = {HIT == 0 ? hit : idle, HIT == 0 ? idle : hit};
        const Link links[] = {
            {IDLE, &ExplosiveSprite::IsPushed, FUSE_TIME, HIT},
            {HIT, &ExplosiveSprite::IsDestroyNow, 0.0f, IDLE},
        };
        DestroySM = GameMachines::Build(states, links, IDLE, this);
    }
    void EnterHit(float) { destroyNow = true; }
    bool IsPushed(float) { return pushed; }
    bool IsDestroyNow(float) { return destroyNow; }
};

}  // namespace Explosive
