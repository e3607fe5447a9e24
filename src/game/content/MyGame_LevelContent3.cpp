// The play level. Its heads-up layer holds the life icon template, the
// energy gauge, the hidden "back" and "restart" buttons, the cursor and the
// loading picture (a hovering agent with its flame and passing clouds).
// Layer 1 holds the player and one prototype of everything the level clones
// from its map or spawns while it runs. Layer 2 is empty.
//
// "agent", "energy" and "FlamingParticle" each name one object of each
// layer, of different classes; lookups tell them apart by class.

#include <iterator>

#include "game/content/MyGame_LevelContentTables.h"
#include "game/content/MyGame_PlayLevelRows.h"

namespace LevelContent {

namespace {

using namespace PlayRows;

constexpr ObjectRecord LAYER_0[] = {
    HUD_LIFE, HUD_ENERGYBAR, HUD_ENERGY, HUD_BACK, HUD_RESTART, HUD_CURSOR, HUD_LOADING, HUD_AGENT,
    HUD_FLAMING_PARTICLE, HUD_CLOUD_EFFECT,
};

// Two prototypes that the tutorial does without.
constexpr auto BOX =
    ReferenceSprite(1, "box", "Brimwork::Sprite", {Anim("BOX", 1, 1, {1.0f})}, 65, {-684.0f, -314.0f}).CollisionType(0).UpdateOnIdle(false).Playing().Loops().NoPhysicsBody();
constexpr auto GODMODE =
    ReferenceParticle(1, "godmode", "Brimwork::ParticleSystem", "Custom_Texture.png", 4, LineEmitter({0.0f, 0.0f}, {0.0f, 0.0f}), {-652.0f, -484.0f}).Gravity(0.0f, 0.0f).ZOrder(0.0f).EmissionRate(32.0f, 45.0f).StartColours({1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}).EndColours({1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}).ParticleLifetime(8.0f, 8.0f).ParticleSpeed(16.0f, 16.0f).StartScales({1.0f, 1.0f}, {1.0f, 1.0f}).EndScales({1.0f, 1.0f}, {1.0f, 1.0f}).Gravity(0.0f, 0.0f);

constexpr ObjectRecord LAYER_1[] = {
    ROBOT, BIRD, ENERGY, RECOVER, FLAMER, PROJECTILE, BOX, EXPLOSION, BLAST, SKYBG,
    WINDOW, SPIKES1, SPIKES2, SPIKES3, SPIKES0, CHECKPOINT, REFILL, RIGHTWIN, TOPWIN, FLARE2,
    FLARE1, FLARE, FLARE3, AGENTSPAWN, WALL, AGENT, FLAME, APPLIANCES, ARM,
    BLAST_PARTICLE, EXPL, GODMODE, JET_PACK, FLAMING_PARTICLE,
};

static_assert(std::size(LAYER_0) == 10 && std::size(LAYER_1) == 34);

}  // namespace

constinit const LevelRecords LEVEL_3_RECORDS{{LAYER_0, LAYER_1, {}}};

}  // namespace LevelContent
