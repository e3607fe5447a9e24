// The win screen: "back" and the cursor on the heads-up layer; the picture,
// the banner, the hovering agent and its flame and the passing clouds in
// layer 1. Layer 2 is empty.

#include <iterator>

#include "game/content/MyGame_LevelContentTables.h"
#include "game/content/MyGame_ObjectRecordRows.h"

namespace LevelContent {

namespace {

using namespace Rows;

constexpr ObjectRecord LAYER_0[] = {
    ReferenceSprite(0, "back", "BackToMenu", {Anim("BACK", 2, 1, {1.0f, 1.0f})}, 21, {0.0f, 0.0f}).CollisionType(0).NoPhysicsBody(),  // 1
    ReferenceSprite(0, "cursor", "CursorClass", {Anim("Animation3", 2, 1, {0.1f, 1.0f})}, 32, {87.0f, 45.0f}).ZOrder(0.1f).CollisionType(0).NoPhysicsBody(),  // 2
};

// The agent has a body but no collision object; its flame differs from the
// reference particle system only by its z-order and its layer.
constexpr ObjectRecord LAYER_1[] = {
    ReferenceSprite(1, "bg", "Brimwork::Sprite", {Anim("WINLEVEL", 1, 1, {1.0f})}, 72, {0.0f, 0.0f}).Playing().Loops().CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 1
    ReferenceSprite(1, "wintext", "Brimwork::Sprite", {Anim("WIN", 1, 1, {1.0f})}, 73, {0.0f, 212.0f}).Playing().Loops().CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 2
    ReferenceSprite(1, "agent", "SpecialAgent", {Anim("special", 1, 1, {0.1f})}, 61, {217.0f, 3.0f}).NoCollisionObject().Playing().Loops().FlippedHorizontally().Rotation(25.0f).Scale(3.0f, 3.0f).ZOrder(0.2f).Mass(1.0f),  // 3
    ReferenceParticle(1, "flaming", "Brimwork::ParticleSystem", "Particle_Texture.png", 60, PointEmitter({0.0f, 0.0f}, -45.0f, -45.0f), {247.0f, -9.0f}).ZOrder(0.0f),  // 4
    ReferenceParticle(1, "Cloud_Effect", "Brimwork::ParticleSystem", "cloud.png", 60, LineEmitter({0.0f, 330.0f}, {0.0f, -330.0f}), {-561.0f, 15.0f}).Gravity(-29.400002f, 0.0f).ZOrder(0.3f).StartColours({1.0f, 1.0f, 1.0f, 0.3f}, {1.0f, 1.0f, 1.0f, 0.3f}).EndColours({1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}).StartScales({0.6f, 0.6f}, {0.6f, 0.6f}).EndScales({0.3f, 0.5f}, {0.4f, 0.4f}).ParticleLifetime(4.0f, 6.0f).ParticleSpeed(358.0f, 400.0f).EmissionRate(7.0f, 8.0f),  // 5
};

static_assert(std::size(LAYER_0) == 2 && std::size(LAYER_1) == 5);

}  // namespace

constinit const LevelRecords LEVEL_4_RECORDS{{LAYER_0, LAYER_1, {}}};

}  // namespace LevelContent
