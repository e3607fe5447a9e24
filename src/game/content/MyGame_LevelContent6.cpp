// The credits: "back" and the cursor on the heads-up layer, the credits
// picture in layer 1. Layer 2 is empty.

#include <iterator>

#include "game/content/MyGame_LevelContentTables.h"
#include "game/content/MyGame_ObjectRecordRows.h"

namespace LevelContent {

namespace {

using namespace Rows;

constexpr ObjectRecord LAYER_0[] = {
    ReferenceSprite(0, "back", "BackToMenu", {Anim("BACK", 2, 1, {1.0f, 1.0f})}, 21, {-447.0f, -209.0f}).CollisionType(0).NoPhysicsBody(),  // 1
    ReferenceSprite(0, "cursor", "CursorClass", {Anim("Animation3", 2, 1, {0.1f, 1.0f})}, 32, {-4.0f, -4.0f}).ZOrder(0.1f).CollisionType(0).NoPhysicsBody(),  // 2
};

constexpr ObjectRecord LAYER_1[] = {
    ReferenceSprite(1, "credit", "Brimwork::Sprite", {Anim("CREDIT", 1, 1, {1.0f})}, 78, {0.0f, 0.0f}).Playing().Loops().CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 1
};

static_assert(std::size(LAYER_0) == 2 && std::size(LAYER_1) == 1);

}  // namespace

constinit const LevelRecords LEVEL_6_RECORDS{{LAYER_0, LAYER_1, {}}};

}  // namespace LevelContent
