// The tutorial. Its heads-up layer repeats the play level's with the gauge
// placed a little further in, the hovering agent upright and another cloud
// picture. Layer 1 holds the play level's prototypes (without "box" and
// "godmode", with the player created last and drawn a little higher, and
// with other pictures for two particle systems) and nine signs. Layer 2 is
// empty.

#include <iterator>

#include "game/content/MyGame_LevelContentTables.h"
#include "game/content/MyGame_PlayLevelRows.h"

namespace LevelContent {

namespace {

using namespace PlayRows;

constexpr ObjectRecord LAYER_0[] = {
    HUD_LIFE,
    HUD_ENERGYBAR.At(2.0f, 326.0f),
    HUD_ENERGY.At(2.0f, 326.0f),
    HUD_BACK,
    HUD_RESTART,
    HUD_CURSOR,
    HUD_LOADING,
    HUD_AGENT.Rotation(0.0f),
    HUD_FLAMING_PARTICLE,
    HUD_CLOUD_EFFECT.Texture("cloud00.png"),
};

// The shared prototypes in the tutorial's own order, with the signs
// ("sprite0" to "sprite7" and "controlbox", plain pictures) among them.
constexpr ObjectRecord LAYER_1[] = {
    ROBOT, BIRD, ENERGY, RECOVER, FLAMER, PROJECTILE, EXPLOSION, BLAST, SKYBG, WINDOW,
    SPIKES1, SPIKES2, SPIKES3, SPIKES0, CHECKPOINT, REFILL, RIGHTWIN, TOPWIN, FLARE2, FLARE1,
    FLARE, FLARE3, AGENTSPAWN, WALL,
    ReferenceSprite(1, "sprite0", "Brimwork::Sprite", {Anim("Animation1", 1, 1, {1.0f})}, 80, {1187.0f, 1403.0f}).CollisionType(0).UpdateOnIdle(false).Playing().Loops().NoPhysicsBody(),  // 25
    ReferenceSprite(1, "sprite2", "Brimwork::Sprite", {Anim("flametut", 1, 1, {1.0f})}, 81, {3962.0f, 130.0f}).CollisionType(0).UpdateOnIdle(false).Playing().Loops().NoPhysicsBody(),  // 26
    ReferenceSprite(1, "sprite3", "Brimwork::Sprite", {Anim("glasstut", 1, 1, {1.0f})}, 82, {3732.0f, 1330.0f}).CollisionType(0).UpdateOnIdle(false).Playing().Loops().NoPhysicsBody(),  // 27
    ReferenceSprite(1, "sprite4", "Brimwork::Sprite", {Anim("lifetut", 1, 1, {1.0f})}, 83, {3585.0f, 130.0f}).CollisionType(0).UpdateOnIdle(false).Playing().Loops().NoPhysicsBody(),  // 28
    ReferenceSprite(1, "sprite5", "Brimwork::Sprite", {Anim("poweruptut", 1, 1, {1.0f})}, 84, {3144.0f, 283.0f}).CollisionType(0).UpdateOnIdle(false).Playing().Loops().NoPhysicsBody(),  // 29
    ReferenceSprite(1, "sprite6", "Brimwork::Sprite", {Anim("refilltut", 1, 1, {1.0f})}, 85, {4545.0f, 750.0f}).CollisionType(0).UpdateOnIdle(false).Playing().Loops().NoPhysicsBody(),  // 30
    ReferenceSprite(1, "sprite1", "Brimwork::Sprite", {Anim("Animation13", 1, 1, {1.0f})}, 86, {3250.0f, 130.0f}).CollisionType(0).UpdateOnIdle(false).Playing().Loops().NoPhysicsBody(),  // 31
    FLAME,
    APPLIANCES,
    ReferenceSprite(1, "sprite7", "Brimwork::Sprite", {Anim("shootut", 1, 1, {1.0f})}, 87, {2431.0f, 1400.0f}).CollisionType(0).UpdateOnIdle(false).Playing().Loops().ZOrder(0.1f).NoPhysicsBody(),  // 34
    ReferenceSprite(1, "controlbox", "Brimwork::Sprite", {Anim("controls", 1, 1, {1.0f})}, 88, {419.0f, 258.0f}).CollisionType(0).UpdateOnIdle(false).Playing().Loops().ZOrder(0.1f),  // 35
    ARM,
    AGENT.ZOrder(0.2f),
    BLAST_PARTICLE.Texture("ba1.png"),
    EXPL.Texture("a1.png"),
    JET_PACK,
    FLAMING_PARTICLE,
};

static_assert(std::size(LAYER_0) == 10 && std::size(LAYER_1) == 41);

}  // namespace

constinit const LevelRecords LEVEL_8_RECORDS{{LAYER_0, LAYER_1, {}}};

}  // namespace LevelContent
