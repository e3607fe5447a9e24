// The level selection: the background, the drop-down panel, the way back,
// the ten custom-level buttons in two rows of five and the cursor, all in
// layer 1. The heads-up layer and layer 2 are empty.
//
// "custom0" shows "LEVELSEVEN " with its trailing space: that is its image's
// file name.

#include <iterator>

#include "game/content/MyGame_LevelContentTables.h"
#include "game/content/MyGame_ObjectRecordRows.h"

namespace LevelContent {

namespace {

using namespace Rows;

// Entries 4 to 13 are the ten level buttons. custom0 to custom4 form the upper row, near y 350,
// and custom5 to custom9 the lower row, near y 212. In each row x runs roughly -250, -120, 10, 145
// and 285. The integer after the boolean rises from 47 to 56 in that order, and custom1 to custom9
// show CUSTOM2 to CUSTOM10, one number up. "back", "bg" and "cursor" reuse the numbers and
// animations of the editor's backtmc (22), the title menu's bg (37) and the cursor (33). bg has
// the lowest value after the position, -0.1, and the cursor the highest, 0.5.
constexpr ObjectRecord LAYER_1[] = {
    EditorSprite(1, "bg", "Brimwork::Sprite", {Anim("MBACKGROUND", 1, 1, {1.0f})}, {0.0f, -1.0f}, -0.1f, true, 37, 0, 4.0f, false),  // 1
    EditorSprite(1, "menublock", "MenuBlock", {Anim("DropDown", 1, 1, {1.0f})}, {24.0f, 301.0f}, 0.0f, true, 46, 0, 4.0f, false).NotPlaying().NoLoop().Mass(1.0f),  // 2
    EditorSprite(1, "back", "BackToMenu", {Anim("BACK", 2, 1, {1.0f, 1.0f})}, {-508.0f, -65.0f}, 0.0f, true, 22, 0, 4.0f, true).NotPlaying().NoLoop(),  // 3
    EditorSprite(1, "custom0", "Levelselector", {Anim("LEVELSEVEN ", 2, 1, {1.0f, 1.0f})}, {-249.0f, 350.0f}, 0.0f, true, 47, 0, 4.0f, false).NotPlaying().NoLoop().Mass(1.0f),  // 4
    EditorSprite(1, "custom1", "Levelselector", {Anim("CUSTOM2", 2, 1, {1.0f, 1.0f})}, {-118.0f, 350.0f}, 0.0f, true, 48, 0, 4.0f, false).NotPlaying().NoLoop().Mass(1.0f),  // 5
    EditorSprite(1, "custom2", "Levelselector", {Anim("CUSTOM3", 2, 1, {1.0f, 1.0f})}, {10.0f, 350.0f}, 0.0f, true, 49, 0, 4.0f, false).NotPlaying().NoLoop().Mass(1.0f),  // 6
    EditorSprite(1, "custom3", "Levelselector", {Anim("CUSTOM4", 2, 1, {1.0f, 1.0f})}, {147.0f, 349.0f}, 0.0f, true, 50, 0, 4.0f, false).NotPlaying().NoLoop().Mass(1.0f),  // 7
    EditorSprite(1, "custom4", "Levelselector", {Anim("CUSTOM5", 2, 1, {1.0f, 1.0f})}, {288.0f, 349.0f}, 0.0f, true, 51, 0, 4.0f, false).NotPlaying().NoLoop().Mass(1.0f),  // 8
    EditorSprite(1, "custom5", "Levelselector", {Anim("CUSTOM6", 2, 1, {1.0f, 1.0f})}, {-253.0f, 213.0f}, 0.0f, true, 52, 0, 4.0f, false).NotPlaying().NoLoop().Mass(1.0f),  // 9
    EditorSprite(1, "custom6", "Levelselector", {Anim("CUSTOM7", 2, 1, {1.0f, 1.0f})}, {-124.0f, 212.0f}, 0.0f, true, 53, 0, 4.0f, false).NotPlaying().NoLoop().Mass(1.0f),  // 10
    EditorSprite(1, "custom7", "Levelselector", {Anim("CUSTOM8", 2, 1, {1.0f, 1.0f})}, {7.0f, 214.0f}, 0.0f, true, 54, 0, 4.0f, false).NotPlaying().NoLoop().Mass(1.0f),  // 11
    EditorSprite(1, "custom8", "Levelselector", {Anim("CUSTOM9", 2, 1, {1.0f, 1.0f})}, {142.0f, 213.0f}, 0.0f, true, 55, 0, 4.0f, false).NotPlaying().NoLoop().Mass(1.0f),  // 12
    EditorSprite(1, "custom9", "Levelselector", {Anim("CUSTOM10", 2, 1, {1.0f, 1.0f})}, {284.0f, 211.0f}, 0.0f, true, 56, 0, 4.0f, false).NotPlaying().NoLoop().Mass(1.0f),  // 13
    EditorSprite(1, "cursor", "CursorClass", {Anim("Animation3", 2, 1, {0.1f, 1.0f})}, {277.0f, 72.0f}, 0.5f, true, 33, 0, 4.0f, true).NotPlaying().NoLoop(),  // 14
};

// Stops the build unless the layer holds exactly 14 records, matching the trailing ordinals.
static_assert(std::size(LAYER_1) == 14);

}  // namespace

// The three entries are layers 0, 1 and 2 in the order GetLayerRecords indexes them. The empty
// braces give level 2's heads-up layer and layer 2 no records, so GetLayerRecords(2, 0) and
// GetLayerRecords(2, 2) return empty spans.
constinit const LevelRecords LEVEL_2_RECORDS{{{}, LAYER_1, {}}};

}  // namespace LevelContent
