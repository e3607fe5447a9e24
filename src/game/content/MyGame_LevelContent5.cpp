// The choice of the custom level to edit: every object on the heads-up
// layer (the picture, the panel, the five file slots with their selection
// frame, the delete, edit and back buttons and the cursor). Layers 1 and 2
// are empty.
//
// Each slot is named after its file ("custom7" edits custom7.txt) and shows
// the picture numbered one above.

#include <iterator>

#include "game/content/MyGame_LevelContentTables.h"
#include "game/content/MyGame_ObjectRecordRows.h"

namespace LevelContent {

namespace {

using namespace Rows;

constexpr ObjectRecord LAYER_0[] = {
    ReferenceSprite(0, "sprite1", "Brimwork::Sprite", {Anim("WINLEVEL", 1, 1, {1.0f})}, 72, {0.0f, 0.0f}).Playing().Loops().ZOrder(-0.7f).CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 1
    ReferenceSprite(0, "sprite0", "Brimwork::Sprite", {Anim("Animation7", 1, 1, {1.0f})}, 74, {21.0f, 0.0f}).CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 2
    ReferenceSprite(0, "deletefilebtn", "Deletefilebtn", {Anim("DELETEBTN", 2, 1, {1.0f, 1.0f})}, 75, {-12.0f, -115.0f}).ZOrder(0.1f).CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 3
    ReferenceSprite(0, "editmap", "EditMap", {Anim("EDITBTN", 2, 1, {1.0f, 1.0f})}, 76, {240.0f, -117.0f}).ZOrder(0.1f).CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 4
    ReferenceSprite(0, "btnselect", "Btnselect", {Anim("Animation8", 1, 1, {1.0f})}, 5, {-281.0f, 14.0f}).Playing().Loops().ZOrder(0.1f).CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 5
    ReferenceSprite(0, "custom5", "Customfile", {Anim("CUSTOM6", 2, 1, {1.0f, 1.0f})}, 51, {-280.0f, 13.0f}).ZOrder(0.1f).CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 6
    ReferenceSprite(0, "custom6", "Customfile", {Anim("CUSTOM7", 2, 1, {1.0f, 1.0f})}, 52, {-146.0f, 15.0f}).ZOrder(0.1f).CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 7
    ReferenceSprite(0, "custom7", "Customfile", {Anim("CUSTOM8", 2, 1, {1.0f, 1.0f})}, 53, {-13.0f, 14.0f}).ZOrder(0.1f).CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 8
    ReferenceSprite(0, "custom8", "Customfile", {Anim("CUSTOM9", 2, 1, {1.0f, 1.0f})}, 54, {133.0f, 13.0f}).ZOrder(0.1f).CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 9
    ReferenceSprite(0, "custom9", "Customfile", {Anim("CUSTOM10", 2, 1, {1.0f, 1.0f})}, 55, {262.0f, 15.0f}).ZOrder(0.1f).CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 10
    ReferenceSprite(0, "cursor", "CursorClass", {Anim("Animation3", 2, 1, {0.1f, 1.0f})}, 32, {1695.0f, -42.0f}).ZOrder(0.1f).CollisionType(0).NoPhysicsBody(),  // 11
    ReferenceSprite(0, "back", "BackToMenu", {Anim("BACKBTN", 2, 1, {1.0f, 1.0f})}, 77, {-243.0f, -119.0f}).ZOrder(0.1f).CollisionType(0).UpdateOnIdle(false).NoPhysicsBody(),  // 12
};

static_assert(std::size(LAYER_0) == 12);

}  // namespace

constinit const LevelRecords LEVEL_5_RECORDS{{LAYER_0, {}, {}}};

}  // namespace LevelContent
