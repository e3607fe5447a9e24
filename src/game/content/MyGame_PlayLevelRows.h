/*
 * Defines, as constexpr rows, every sprite and particle system that the play level and the
 * tutorial place on layer 0 (heads-up) and layer 1 (level objects). Each row passes a layer, name,
 * class name, animations, a number and a position to ReferenceSprite or ReferenceParticle, then
 * adjusts the result through chained calls. Because each row is inline constexpr, it is one object
 * shared by every file that includes the header. Many of these names recur as exact-match strings
 * in the contact filter's rules and in the custom level reader's play tile names, so a rename here
 * leaves those strings unmatched.
 */
#pragma once

// The objects that the play level and the tutorial share, each written once:
// the tutorial repeats the play level's heads-up layer and its prototypes,
// and its own table names the few values in which it differs (see its file).
// Only the two levels' files include this header.

#include "game/content/MyGame_ObjectRecordRows.h"

namespace LevelContent::PlayRows {

using namespace Rows;

// Heads-up layer: the life icon template, the energy gauge, the hidden
// buttons, the cursor and the loading picture, whose hovering agent has a body
// but no collision object. Its flame is the reference particle system.
inline constexpr auto HUD_LIFE =
    ReferenceSprite(0, "life", "Brimwork::Sprite", {Anim("LIFE", 1, 1, {1.0f})}, 56, {-758.0f, -642.0f}).Playing().Loops().CollisionType(0).UpdateOnIdle(false).NoPhysicsBody();
// HUD_ENERGYBAR and HUD_ENERGY sit at the same position, {-10, 313}, so the two overlap exactly.
inline constexpr auto HUD_ENERGYBAR =
    ReferenceSprite(0, "energybar", "EnergyBar", {Anim("energyBar", 1, 1, {1.0f})}, 57, {-10.0f, 313.0f}).Playing().Loops().CollisionType(0).UpdateOnIdle(false).NoPhysicsBody();
inline constexpr auto HUD_ENERGY =
    ReferenceSprite(0, "energy", "Energy", {Anim("energy", 1, 1, {1.0f})}, 58, {-10.0f, 313.0f}).Playing().Loops().CollisionType(0).UpdateOnIdle(false).NoPhysicsBody();
// Both buttons use class BackToMenu with a two-frame animation and start Hidden; like the cursor,
// they are not set Playing or Looping.
inline constexpr auto HUD_BACK =
    ReferenceSprite(0, "back", "BackToMenu", {Anim("BACK", 2, 1, {1.0f, 1.0f})}, 21, {88.0f, -10.0f}).Hidden().CollisionType(0).NoPhysicsBody();
inline constexpr auto HUD_RESTART =
    ReferenceSprite(0, "restart", "BackToMenu", {Anim("RESTART", 2, 1, {1.0f, 1.0f})}, 59, {-76.0f, -10.0f}).Hidden().CollisionType(0).NoPhysicsBody();
// Only the cursor, the loading picture, the agent and the cloud set a ZOrder among the HUD rows:
// 0.1, 0.3, 0.4 and 0.7.
inline constexpr auto HUD_CURSOR =
    ReferenceSprite(0, "cursor", "CursorClass", {Anim("Animation3", 2, 1, {0.1f, 1.0f})}, 32, {612.0f, 217.0f}).ZOrder(0.1f).CollisionType(0).NoPhysicsBody();
inline constexpr auto HUD_LOADING =
    ReferenceSprite(0, "loading", "Brimwork::Sprite", {Anim("LOADING", 1, 1, {1.0f})}, 60, {0.0f, 0.0f}).Playing().Loops().ZOrder(0.3f).CollisionType(0).UpdateOnIdle(false).NoPhysicsBody();
// Every other HUD sprite sets CollisionType(0) and NoPhysicsBody; this one sets neither and is the
// only HUD row with Mass, a horizontal flip, a rotation of 25 and a scale of 3 on both axes.
inline constexpr auto HUD_AGENT =
    ReferenceSprite(0, "agent", "SpecialAgent", {Anim("special", 1, 1, {0.1f})}, 61, {640.0f, -35.0f}).NoCollisionObject().Playing().Loops().FlippedHorizontally().Rotation(25.0f).Scale(3.0f, 3.0f).ZOrder(0.4f).Mass(1.0f);
// This row shares the name "FlamingParticle" with the layer-1 FLAMING_PARTICLE but differs in
// layer and class. Likewise "agent" and "energy" each appear on both layers, so a name alone does
// not single out one row.
inline constexpr auto HUD_FLAMING_PARTICLE =
    ReferenceParticle(0, "FlamingParticle", "Brimwork::ParticleSystem", "Particle_Texture.png", 60, PointEmitter({0.0f, 0.0f}, -45.0f, -45.0f), {678.0f, -58.0f});
inline constexpr auto HUD_CLOUD_EFFECT =
    ReferenceParticle(0, "Cloud_Effect", "Brimwork::ParticleSystem", "cloud0.png", 60, LineEmitter({0.0f, 330.0f}, {0.0f, -330.0f}), {-596.0f, -7.0f}).Gravity(-29.400002f, 0.0f).ZOrder(0.7f).StartColours({1.0f, 1.0f, 1.0f, 0.3f}, {1.0f, 1.0f, 1.0f, 0.3f}).EndColours({1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}).StartScales({0.6f, 0.6f}, {0.6f, 0.6f}).EndScales({0.3f, 0.5f}, {0.4f, 0.4f}).ParticleLifetime(4.0f, 6.0f).ParticleSpeed(358.0f, 400.0f).EmissionRate(7.0f, 8.0f);

// Layer 1: the player and the prototypes of everything the levels clone or
// spawn. The checkpoint is the reference sprite; the particle systems have
// no gravity, unlike the reference.
inline constexpr auto ROBOT =
    ReferenceSprite(1, "robot", "RobotAI", {Anim("RUN", 2, 2, {0.2f, 0.2f, 0.2f, 0.2f}), Anim("DIE", 3, 2, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f}), Anim("BURN", 2, 2, {0.1f, 0.1f, 0.1f, 0.1f})}, 62, {-440.0f, -320.0f}).CollisionThickness(6.0f).Playing().Loops().GravityForce();
inline constexpr auto BIRD =
    ReferenceSprite(1, "bird", "RobotBirdAI", {Anim("BIRD", 1, 1, {1.0f}), Anim("BIRDBURN", 2, 1, {0.5f, 0.5f}), Anim("BIRDDIE", 2, 2, {0.1f, 0.1f, 0.1f, 0.1f})}, 63, {-342.0f, -282.0f}).CollisionThickness(6.0f).Playing().Loops();
inline constexpr auto ENERGY =
    ReferenceSprite(1, "energy", "Objects", {Anim("Animation0", 1, 1, {1.0f})}, 23, {-336.0f, -159.0f}).Playing().Loops();
inline constexpr auto RECOVER =
    ReferenceSprite(1, "recover", "Objects", {Anim("LIVES", 1, 1, {1.0f})}, 24, {-337.0f, -109.0f}).CollisionThickness(6.0f).Playing().Loops();
inline constexpr auto FLAMER =
    ReferenceSprite(1, "flamer", "Objects", {Anim("FLAMER", 1, 1, {1.0f})}, 26, {-338.0f, -69.0f}).Playing().Loops();
// PROJECTILE, BLAST and FLAME are the layer-1 sprites that start Hidden. PROJECTILE and BLAST also
// carry Mass(1).
inline constexpr auto PROJECTILE =
    ReferenceSprite(1, "projectile", "Projectile", {Anim("PROJECTILE", 1, 1, {1.0f})}, 64, {-556.0f, -512.0f}).CollisionThickness(6.0f).Playing().Loops().Hidden().Mass(1.0f);
inline constexpr auto EXPLOSION =
    ReferenceSprite(1, "explosion", "Explosion", {Anim("EXPLOSION", 2, 1, {0.5f, 0.5f})}, 66, {-649.0f, -53.0f}).CollisionThickness(6.0f).Playing().Loops();
inline constexpr auto BLAST =
    ReferenceSprite(1, "blast", "Blast", {Anim("Blast", 1, 1, {1.0f})}, 67, {-844.0f, -307.0f}).Hidden().Mass(1.0f);
// This is the only row with ZCollision, and it shares a collision thickness of 8, rather than 6,
// only with FLAME. PLAY_RULES make blast against skybg HARD in both orders.
inline constexpr auto SKYBG =
    ReferenceSprite(1, "skybg", "Skybg", {Anim("SKYBG", 1, 1, {1.0f})}, 33, {134.0f, 82.0f}).CollisionThickness(8.0f).ZCollision(2).Playing().Loops();
// Not set Playing or Looping. Its second animation, WINDOWSHATTER, lists six values.
inline constexpr auto WINDOW =
    ReferenceSprite(1, "window", "Window", {Anim("WINDOW", 1, 1, {1.0f}), Anim("WINDOWSHATTER", 3, 2, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f})}, 17, {-468.0f, -90.0f}).CollisionThickness(6.0f);
// The animation names run one above the sprite names, from spikes0 playing SPIKES1 to spikes3
// playing SPIKES4, and the rows are listed out of number order.
inline constexpr auto SPIKES1 =
    ReferenceSprite(1, "spikes1", "Brimwork::Sprite", {Anim("SPIKES2", 1, 1, {1.0f})}, 28, {-786.0f, -63.0f}).CollisionThickness(6.0f).Playing().Loops();
inline constexpr auto SPIKES2 =
    ReferenceSprite(1, "spikes2", "Brimwork::Sprite", {Anim("SPIKES3", 1, 1, {1.0f})}, 29, {-810.0f, -143.0f}).CollisionThickness(6.0f).Playing().Loops();
inline constexpr auto SPIKES3 =
    ReferenceSprite(1, "spikes3", "Brimwork::Sprite", {Anim("SPIKES4", 1, 1, {1.0f})}, 8, {-821.0f, -217.0f}).CollisionThickness(6.0f).Playing().Loops();
inline constexpr auto SPIKES0 =
    ReferenceSprite(1, "spikes0", "Brimwork::Sprite", {Anim("SPIKES1", 1, 1, {1.0f})}, 9, {-796.0f, 7.0f}).CollisionThickness(6.0f).Playing().Loops();
inline constexpr auto CHECKPOINT =
    ReferenceSprite(1, "checkpoint", "Checkpoint", {Anim("CHECKPOINT", 2, 1, {1.0f, 1.0f})}, 10, {-563.0f, -378.0f});
// In the default contact rules, the agent against a refill gets BY_REFILL_SEGMENT, while the
// refill against the agent passes through.
inline constexpr auto REFILL =
    ReferenceSprite(1, "refill", "Objects", {Anim("REFILL", 1, 1, {1.0f})}, 11, {-665.0f, -376.0f}).Playing().Loops();
inline constexpr auto RIGHTWIN =
    ReferenceSprite(1, "rightwin", "Brimwork::Sprite", {Anim("RIGHTWIN", 2, 1, {0.2f, 0.2f})}, 12, {-716.0f, 16.0f}).Playing().Loops();
inline constexpr auto TOPWIN =
    ReferenceSprite(1, "topwin", "Brimwork::Sprite", {Anim("TOPWIN", 2, 1, {0.2f, 0.2f})}, 13, {-632.0f, -192.0f}).Playing().Loops();
// FLARE1 to FLARE3 are Playing, Looping and without a physics body, whereas the plain FLARE row
// sets only its collision thickness. Only "flare" has a contact rule: a bird passes through it.
inline constexpr auto FLARE2 =
    ReferenceSprite(1, "flare2", "FlareTrap", {Anim("trap2", 1, 1, {1.0f})}, 14, {-46.0f, -627.0f}).CollisionThickness(6.0f).Playing().Loops().NoPhysicsBody();
inline constexpr auto FLARE1 =
    ReferenceSprite(1, "flare1", "FlareTrap", {Anim("trap1", 1, 1, {1.0f})}, 15, {-148.0f, -628.0f}).CollisionThickness(6.0f).Playing().Loops().NoPhysicsBody();
inline constexpr auto FLARE =
    ReferenceSprite(1, "flare", "FlareTrap", {Anim("TRAP0", 1, 1, {1.0f})}, 25, {-162.0f, -538.0f}).CollisionThickness(6.0f);
inline constexpr auto FLARE3 =
    ReferenceSprite(1, "flare3", "FlareTrap", {Anim("Animation5", 1, 1, {1.0f})}, 16, {-257.0f, -624.0f}).CollisionThickness(6.0f).Playing().Loops().NoPhysicsBody();
// AGENTSPAWN and ARM are the only layer-1 rows that share CollisionType(0) and UpdateOnIdle(false)
// with the HUD rows.
inline constexpr auto AGENTSPAWN =
    ReferenceSprite(1, "agentspawn", "Agentspawn", {Anim("AGENTSPAWN", 1, 1, {1.0f})}, 31, {-888.0f, -180.0f}).CollisionType(0).UpdateOnIdle(false).Playing().Loops();
// In the default rules, the agent against the wall is HARD in both orders.
inline constexpr auto WALL =
    ReferenceSprite(1, "wall", "Wall", {Anim("WALL0", 1, 1, {1.0f})}, 68, {-454.0f, -434.0f}).Playing().Loops().NoPhysicsBody();
// The only row with CanCollide, which lists layers 0, 1 and 2, and the only one with
// CurrentAnimation, which is set to 2 among its four animations.
inline constexpr auto AGENT =
    ReferenceSprite(1, "agent", "Agent", {Anim("STANDING", 1, 1, {1.0f}), Anim("WALKING", 2, 1, {0.2f, 0.2f}), Anim("FLYING", 2, 2, {0.1f, 0.1f, 0.1f, 0.1f}), Anim("THRUSTING", 2, 2, {0.1f, 0.1f, 0.1f})}, 69, {277.0f, 404.0f}).CollisionThickness(6.0f).CanCollide({{0, true}, {1, true}, {2, true}}).Playing().CurrentAnimation(2).Loops().Mass(1.0f);
// Starts hidden, with its centre offset by -61 in x. FLAMING_PARTICLE sits 16 to its right in x
// (-782 against -798) and 1 apart in y.
inline constexpr auto FLAME =
    ReferenceSprite(1, "flame", "Flame", {Anim("FLAME", 1, 1, {1.0f})}, 70, {-798.0f, -474.0f}).CollisionThickness(8.0f).Playing().Loops().Hidden().Centre(-61.0f, 0.0f).ZOrder(0.05f);
// PLAY_RULES give NO_BOUNCE between "Appliances" and "robot" in both orders, and in the default
// rules a "CProj" passes through it both ways.
inline constexpr auto APPLIANCES =
    ReferenceSprite(1, "Appliances", "Applicances", {Anim("BARREL", 1, 1, {0.1f})}, 18, {-762.0f, -332.0f}).CollisionThickness(6.0f).ZOrder(0.1f).Mass(1.0f).GravityForce();
inline constexpr auto ARM =
    ReferenceSprite(1, "arm", "Arm", {Anim("ARM", 1, 1, {1.0f})}, 71, {-259.0f, -407.0f}).CollisionType(0).UpdateOnIdle(false).ZOrder(0.2f);
// Its line emitter runs from {0, 0} to {0, 0}, a zero-length line, as does FLAMING_PARTICLE's at
// {2, 0}. It sits 25 left of BLAST in x (-869 against -844).
inline constexpr auto BLAST_PARTICLE =
    ReferenceParticle(1, "blast_particle", "UIParticle", "ba.png", 2, LineEmitter({0.0f, 0.0f}, {0.0f, 0.0f}), {-869.0f, -304.0f}).Gravity(0.0f, 0.0f).ZOrder(0.0f).Hidden().EmissionRate(32.0f, 32.0f).StartColours({1.0f, 1.0f, 0.2f, 0.5f}, {1.0f, 1.0f, 1.0f, 0.4f}).EndColours({1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}).ParticleLifetime(0.2f, 0.2f).ParticleSpeed(16.0f, 16.0f).StartScales({1.0f, 1.0f}, {1.0f, 1.0f}).EndScales({1.0f, 1.0f}, {1.0f, 1.0f}).Gravity(0.0f, 0.0f);
// Shares EXPLOSION's x of -649, 22 apart in y. Its two PointEmitter numbers span 0 to 360, and it
// emits at the highest rate here, 300 to 356.
inline constexpr auto EXPL =
    ReferenceParticle(1, "expl", "UIParticle", "a.png", 36, PointEmitter({0.0f, 0.0f}, 0.0f, 360.0f), {-649.0f, -75.0f}).Gravity(0.0f, 0.0f).ZOrder(0.0f).Hidden().EmissionRate(300.0f, 356.0f).StartColours({1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}).EndColours({1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}).ParticleLifetime(1.5f, 3.0f).ParticleSpeed(300.0f, 315.0f).StartScales({0.7f, 0.7f}, {0.5f, 0.5f}).EndScales({1.0f, 1.0f}, {1.0f, 1.0f}).Gravity(0.0f, 0.0f);
// The only layer-1 particle row without Hidden().
inline constexpr auto JET_PACK =
    ReferenceParticle(1, "JetPack", "UIParticle", "Particle_Texture.png", 60, PointEmitter({0.0f, 0.0f}, 25.0f, 150.0f), {-275.0f, -412.0f}).Gravity(0.0f, 0.0f).ZOrder(0.1f).EmissionRate(32.0f, 32.0f).ParticleLifetime(0.1f, 0.5f).ParticleSpeed(2.0f, 50.0f);
inline constexpr auto FLAMING_PARTICLE =
    ReferenceParticle(1, "FlamingParticle", "UIParticle", "Particle_Texture.png", 60, LineEmitter({2.0f, 0.0f}, {2.0f, 0.0f}), {-782.0f, -473.0f}).Gravity(0.0f, 0.0f).Hidden().StartScales({0.2f, 0.2f}, {0.2f, 0.2f}).Gravity(0.0f, 0.0f);

}  // namespace LevelContent::PlayRows
