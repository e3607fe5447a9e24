/*
 * Turns one level record into a live game object: CreateObject picks the creator for the record's
 * kind, and that creator looks up a maker registered under the record's class name, builds the
 * object, applies the record's settings in a fixed order and adds the finished object to the
 * context's layer. Collision objects and physics bodies are made only when OwnsSimulation holds
 * for the context's role, or for the game's network manager when no role is given. Every step is
 * first announced by name to the optional observer, and Store hands out the object as soon as it
 * exists.
 */
#include "game/content/MyGame_ObjectCreator.h"

#include <cstring>
#include <vector>

#include "collision/Collision_DynamicObject.h"
#include "core/Core_Object.h"
#include "engine/Engine_Sprite.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_ParticleEmitter.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "framework/Brimwork_Text.h"
#include "game/content/MyGame_CollisionActorTable.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "network/Brimwork_KivNet.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_MassProperties.h"

namespace LevelContent {

namespace {

// Null until SetCreatorObserver installs one; while null, Call reports nothing.
CreatorObserver s_observer = nullptr;

void Call(const char* call) {
    // The name is a string literal or the stringised member name from STEP, so the observer gets a
    // pointer that outlives the call.
    if (s_observer) s_observer(call);
}

// One call of a creator on an object it builds, told to the observer first
// under the member function's own name.
#define STEP(object, member, ...) (Call(#member), (object)->member(__VA_ARGS__))

// Plain sprites and particle systems are built by the same creator as the
// game's classes.
::GameClasses::SpriteMakers::Registrar s_plainSprite(
    "Brimwork::Sprite", [](const std::vector<Brimwork::SpriteAnimation*>& animations) -> Brimwork::Sprite* {
        // The maker gets the animations already named; the plain sprite is built straight from
        // them.
        return CORE_NEW Brimwork::Sprite(animations);
    });
::GameClasses::ParticleMakers::Registrar s_plainParticles(
    "Brimwork::ParticleSystem",
    [](const Core::String& texture, uint32_t count, float box, const Math::Vector2D& gravity) -> Brimwork::ParticleSystem* {
        // All four arguments come from CreateParticles: the full texture path, the checked
        // particle count, the bounding box size and the gravity.
        return CORE_NEW Brimwork::ParticleSystem(texture, count, box, gravity);
    });

// Asks the network engine afresh on every call, so the answers follow the game's current state.
class ManagerRole : public NetworkRole {
public:
    bool IsNetworkGame() const override {
        const Brimwork::KivNet* network = Network();
        // With no game or no network engine this is false, so OwnsSimulation is true and sprites
        // get collision objects and bodies.
        return network && network->IsNetworkGame();
    }
    bool IsServer() const override {
        const Brimwork::KivNet* network = Network();
        return network && network->IsServer();
    }

private:
    static const Brimwork::KivNet* Network() {
        const Brimwork::Game* game = Brimwork::Game::GetInstance();
        // Null when there is no game instance, or when the game has no network engine.
        return game ? game->GetNetworkEngine() : nullptr;
    }
};

// Collision objects and bodies are made where the program owns the
// simulation: alone, or as the server of a network game.
bool OwnsSimulation(const NetworkRole& role) { return !role.IsNetworkGame() || role.IsServer(); }

Core::String Directory() {
    const Brimwork::Game* game = Brimwork::Game::GetInstance();
    // With no game the paths built from this start at "\Resources\...".
    return game ? game->GetDirectory() : Core::String();
}

void Store(const CreatorContext& context, Brimwork::GameObject* object) {
    // Written only when the caller gave a slot, before any setting, so the slot is filled even if
    // later steps change the object.
    if (context.prototype) *context.prototype = object;
}

// The animation descriptions are released when the creator returns; the
// sprite keeps the scene graph's animations.
using AnimationHolds = std::vector<Core::SmartPointer<Brimwork::SpriteAnimation>>;

// Returns null before building anything when the class name is not registered. Otherwise the order
// is animations, the object, the collision object, the settings, the heads-up flag, the body, and
// last the hand-over to the layer.
Brimwork::GameObject* CreateSprite(const SpriteRecord& record, const CreatorContext& context) {
    const ::GameClasses::SpriteMaker maker = ::GameClasses::SpriteMakers::Find(record.className);
    if (!maker) return nullptr;
    // A context without a role uses the game's own.
    const NetworkRole& role = context.role ? *context.role : GameNetworkRole();
    const Core::String directory = Directory();

    AnimationHolds holds;
    std::vector<Brimwork::SpriteAnimation*> animations;
    std::vector<float> delays;
    for (const AnimationRecord& animation : record.Animations()) {
        // One delay per frame; for Anim("flametut", 1, 1, {1.0f}) this is a single delay of 1.0,
        // and the image is directory + "\Resources\Animations\flametut.png".
        delays.assign(animation.Delays().begin(), animation.Delays().end());
        Call("SpriteAnimation");
        auto* made = CORE_NEW Brimwork::SpriteAnimation(
            directory + "\\Resources\\Animations\\" + animation.file + ".png", animation.columns, animation.rows,
            delays);
        // The hold keeps the animation alive until the creator returns, while the maker receives
        // only the raw pointers.
        holds.emplace_back(made);
        STEP(made, SetAnimationName, animation.name);
        animations.push_back(made);
        // The buffer is emptied again so the next animation starts from no delays.
        delays.clear();
    }

    Call("Construct");
    Core::SmartPointer<Brimwork::Sprite> sprite(maker(animations));
    Store(context, sprite.Get());

    const CollisionRecord& c = record.collision;
    Collision2D::CollisionActor* actor = nullptr;
    // An actor is used only when the record has a collision object, an actor table was given and
    // the index lies in 0 to COLLISION_ACTOR_COUNT - 1; otherwise no collision object is made, yet
    // SetCollisionActorIndex below still gets the record's index.
    if (record.hasCollision && context.actors && c.actorIndex >= 0 && c.actorIndex < COLLISION_ACTOR_COUNT)
        actor = context.actors[c.actorIndex];
    if (actor && OwnsSimulation(role)) {
        Call("DynamicObject");
        auto* dynamic = new Collision2D::DynamicObject();
        STEP(dynamic, AttachCollisionActor, actor, 0, 0);
        STEP(dynamic, SetCollisionType, static_cast<uint8_t>(c.type));
        STEP(dynamic, SetCollisionThickness, c.thickness);
        STEP(dynamic, SetBoundingRectangleCheckingTileMap, c.tileMapsByRectangle);
        STEP(dynamic, SetZCollision, static_cast<uint32_t>(c.zCollision));
        // One call per entry; a record that names no entries keeps the single default entry {0,
        // true}.
        for (const CanCollideEntry& entry : c.CanCollide()) {
            STEP(dynamic, SetCanCollid, static_cast<uint32_t>(entry.zIndex), entry.flag);
        }
        STEP(dynamic, SetUpdateOnIdle, c.updateOnIdle);
        // The layer is never null here, because CreateObject returns before dispatching without
        // one.
        STEP(sprite, AddCollision, dynamic, context.layer->GetCollisionId());
    }

    STEP(sprite, SetName, record.name);
    STEP(sprite, SetCollisionActorIndex, record.collisionActorIndex);
    STEP(sprite, SetOpacity, record.opacity);
    STEP(sprite, Play, record.playing);
    STEP(sprite, SetPosition, Math::Vector2D(record.position.x, record.position.y));
    STEP(sprite, SetCurrentAnimationIndex, static_cast<uint32_t>(record.currentAnimation), record.restartAnimation);
    STEP(sprite, SetCurrentFrameIndex, static_cast<uint32_t>(record.currentFrame), record.forceFrame);
    STEP(sprite, SetLoop, record.loop);
    STEP(sprite, SetAnimationSpeed, record.animationSpeed);
    STEP(sprite, SetFlipHorizontal, record.flipHorizontal);
    STEP(sprite, SetFlipVertical, record.flipVertical);
    STEP(sprite, SetLifeTime, record.lifeTime);
    STEP(sprite, SetVisible, record.visible);
    STEP(sprite, SetRotationAngle, record.rotation);
    STEP(sprite, SetScale, record.scale.x, record.scale.y);
    STEP(sprite, SetCenter, Math::Vector2D(record.centre.x, record.centre.y));
    STEP(sprite, SetZOrder, record.zOrder);
    // The heads-up flag goes on the sprite's scene node; a sprite without a node gets no flag and
    // no observer call.
    if (record.hudObject && sprite->GetNode()) {
        Call("SetHUDObject");
        sprite->GetNode()->SetHUDObject(true);
    }

    // On a network client no body is made and the sprite keeps the centre set above.
    if (record.hasPhysics && OwnsSimulation(role)) {
        const PhysicsRecord& p = record.physics;
        // The body's centre of mass follows the object's centre: it starts
        // at the object's position.
        STEP(sprite, SetCenter, Math::Vector2D(0.0f, 0.0f));
        Call("MassProperties");
        const Physics2D::MassProperties mass(p.mass, p.inertia, Math::Vector2D(p.centreOfMass.x, p.centreOfMass.y));
        STEP(sprite, AddPhysicalProperties, mass, p.integratorKind);
        if (p.gravityForce) {
            Call("AddForce");
            // A gravity force with direction (0, -1) and magnitude 9.8, built only when the record
            // asks for it.
            sprite->AddForce(Core::SmartPointer<Physics2D::Force>(CORE_NEW Physics2D::GravityForce(
                Math::Vector2D(GRAVITY_FORCE_DIRECTION_X, GRAVITY_FORCE_DIRECTION_Y), GRAVITY_FORCE_MAGNITUDE)));
        }
        // The body starts at rest, whatever the record holds.
        STEP(sprite, SetVelocity, Math::Vector2D(0.0f, 0.0f));
        STEP(sprite, SetAngularVelocity, 0.0f);
    }

    Call("AddGameObject");
    // The object joins the layer only after every setting, so the layer receives it complete.
    context.layer->AddGameObject(sprite.Get(), false, nullptr);
    return sprite.Get();
}

// Like CreateSprite but without animations, collision or body; the font path is the directory plus
// the record's font, by default TEXT_FONT_PATH.
Brimwork::GameObject* CreateText(const TextRecord& record, const CreatorContext& context) {
    const ::GameClasses::TextMaker maker = ::GameClasses::TextMakers::Find(record.className);
    if (!maker) return nullptr;
    Call("Construct");
    Core::SmartPointer<Brimwork::Text> text(maker(record.text, Directory() + record.font));
    Store(context, text.Get());
    STEP(text, SetName, record.name);
    STEP(text, SetPosition, Math::Vector2D(record.position.x, record.position.y));
    STEP(text, SetLifeTime, record.lifeTime);
    STEP(text, SetVisible, record.visible);
    STEP(text, SetRotationAngle, record.rotation);
    STEP(text, SetScale, record.scale.x, record.scale.y);
    STEP(text, SetCenter, Math::Vector2D(record.centre.x, record.centre.y));
    STEP(text, SetOpacity, record.opacity);
    STEP(text, SetZOrder, record.zOrder);
    // Text objects take the heads-up flag themselves rather than through a scene node.
    if (record.hudObject) {
        STEP(text, SetHUDObject, true);
    }
    Call("AddGameObject");
    context.layer->AddGameObject(text.Get(), false, nullptr);
    return text.Get();
}

Brimwork::GameObject* CreateParticles(const ParticleRecord& record, const CreatorContext& context) {
    const ::GameClasses::ParticleMaker maker = ::GameClasses::ParticleMakers::Find(record.className);
    // A negative count is rejected before anything is built, so the cast to uint32_t below never
    // wraps.
    if (!maker || record.particleCount < 0) return nullptr;
    const EmitterRecord& e = record.emitter;
    Core::SmartPointer<Brimwork::ParticleEmitter> emitter;
    // Any emitter kind other than LINE gets a point emitter.
    if (e.kind == EmitterKind::LINE) {
        Call("LineEmitter");
        emitter = CORE_NEW Brimwork::LineEmitter(Math::Vector2D(e.start.x, e.start.y), Math::Vector2D(e.end.x, e.end.y));
    } else {
        Call("PointEmitter");
        emitter = CORE_NEW Brimwork::PointEmitter(Math::Vector2D(e.start.x, e.start.y), e.minAngle, e.maxAngle);
    }
    Call("Construct");
    // "ba1.png" becomes directory + "\Resources\ParticleSystems\ba1.png", while a name without a
    // dot such as "flame" gets ".png" appended.
    const Core::String texture =
        Directory() + "\\Resources\\ParticleSystems\\" + record.texture + ParticleTextureSuffix(record.texture);
    Core::SmartPointer<Brimwork::ParticleSystem> system(
        maker(texture, static_cast<uint32_t>(record.particleCount), record.boundingBoxSize,
              Math::Vector2D(record.gravity.x, record.gravity.y)));
    Store(context, system.Get());
    STEP(system, SetEmitter, emitter.Get());
    STEP(system, SetName, record.name);
    STEP(system, SetLifeTime, record.lifeTime);
    STEP(system, SetZOrder, record.zOrder);
    STEP(system, SetPositionXY, record.position.x, record.position.y);
    STEP(system, SetRotationAngle, record.rotation);
    STEP(system, SetScale, record.scale.x, record.scale.y);
    STEP(system, SetCenter, Math::Vector2D(record.centre.x, record.centre.y));
    STEP(system, SetVisible, record.visible);

    const auto colour = [](const Colour& c) { return Math::Color(c.r, c.g, c.b, c.a); };
    const auto point = [](const Point& p) { return Math::Vector2D(p.x, p.y); };
    STEP(system, SetRecycleParticles, record.recycle);
    STEP(system, SetEmissionRate, record.emissionRateMin, record.emissionRateMax);
    STEP(system, SetSrcBlendFactor, record.srcBlendFactor);
    STEP(system, SetDstBlendFactor, record.dstBlendFactor);
    STEP(system, SetParticleStartingColor, colour(record.startColourMin), colour(record.startColourMax));
    STEP(system, SetParticleEndingColor, colour(record.endColourMin), colour(record.endColourMax));
    STEP(system, SetParticleLifeTime, record.particleLifeTimeMin, record.particleLifeTimeMax);
    STEP(system, SetParticleSpeed, record.particleSpeedMin, record.particleSpeedMax);
    STEP(system, SetParticleDirection, record.particleDirection);
    STEP(system, SetParticleStartingScale, point(record.startScaleMin), point(record.startScaleMax));
    STEP(system, SetParticleEndingScale, point(record.endScaleMin), point(record.endScaleMax));
    if (record.hudObject) {
        STEP(system, SetHUDObject, true);
    }
    STEP(system, SetUseLocalCoordinates, record.useLocalCoordinates);
    // The warm-up comes after every other setting, just before the system joins the layer.
    STEP(system, WarmUp, record.warmUp);

    Call("AddGameObject");
    context.layer->AddGameObject(system.Get(), false, nullptr);
    return system.Get();
}

}  // namespace

const NetworkRole& GameNetworkRole() {
    // Built on first use and shared by every caller; the function-local static is initialised
    // once, even when first calls race.
    static const ManagerRole role;
    return role;
}

void SetCreatorObserver(CreatorObserver observer) { s_observer = observer; }

const char* ParticleTextureSuffix(const char* texture) {
    // A null name or one without any dot gets ".png"; a dot anywhere in the name, even in a folder
    // part, means no suffix is added.
    return texture && std::strchr(texture, '.') ? "" : ".png";
}

Brimwork::GameObject* CreateObject(const ObjectRecord& record, const CreatorContext& context) {
    // The layer holds the object from the start; without one nothing is made.
    if (!context.layer) return nullptr;
    if (const auto* sprite = std::get_if<SpriteRecord>(&record)) return CreateSprite(*sprite, context);
    if (const auto* text = std::get_if<TextRecord>(&record)) return CreateText(*text, context);
    if (const auto* particles = std::get_if<ParticleRecord>(&record)) return CreateParticles(*particles, context);
    // Reached only by a variant that holds none of the three records, for instance one left
    // valueless by an exception.
    return nullptr;
}

}  // namespace LevelContent
