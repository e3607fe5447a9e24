// The lose screen: "back", "resetlevel" and the cursor on the heads-up
// layer; the win screen's picture, the banner and the hovering agent, turned
// over, in layer 1. Layer 2 is empty.

#include <iterator>

#include "game/content/MyGame_LevelContentTables.h"
#include "game/content/MyGame_ObjectRecordRows.h"

namespace LevelContent {

namespace {

using namespace Rows;

constexpr ObjectRecord LAYER_0[] = {
    ReferenceSprite(0, "back", "BackToMenu", {Anim("BACK", 2, 1, {1.0f, 1.0f})}, 21, {122.0f, 4.0f}).CollisionType(0).NoPhysicsBody(),  // 1
    ReferenceSprite(0, "resetlevel", "BackToMenu", {Anim("RESTART", 2, 1, {1.0f, 1.0f})}, 59, {-147.0f, 1.0f}).Playing().Loops().CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 2
    ReferenceSprite(0, "cursor", "CursorClass", {Anim("Animation3", 2, 1, {0.1f, 1.0f})}, 32, {91.0f, 45.0f}).ZOrder(0.1f).CollisionType(0).NoPhysicsBody(),  // 3
};

constexpr ObjectRecord LAYER_1[] = {
    ReferenceSprite(1, "bg", "Brimwork::Sprite", {Anim("WINLEVEL", 1, 1, {1.0f})}, 72, {0.0f, 0.0f}).Playing().Loops().CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 1
    ReferenceSprite(1, "sprite0", "Brimwork::Sprite", {Anim("LOSE", 1, 1, {1.0f})}, 79, {0.0f, 252.0f}).Playing().Loops().CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 2
    ReferenceSprite(1, "agent", "SpecialAgent", {Anim("special", 1, 1, {0.1f})}, 61, {684.0f, 48.0f}).NoCollisionObject().Playing().Loops().FlippedHorizontally().Rotation(180.0f).Scale(3.0f, 3.0f).ZOrder(0.2f).Mass(1.0f),  // 3
};

static_assert(std::size(LAYER_0) == 3 && std::size(LAYER_1) == 3);

}  // namespace

constinit const LevelRecords LEVEL_7_RECORDS{{LAYER_0, LAYER_1, {}}};

}  // namespace LevelContent
