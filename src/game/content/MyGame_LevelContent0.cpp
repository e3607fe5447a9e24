// The level editor: its heads-up panel (the size boxes and their labels,
// the buttons, the tile palette, the hidden instructions and the cursor)
// and, in layer 1, one template of every kind of tile a custom level holds,
// which the editor clones when a tile is placed. Layer 2 is empty.
//
// The palette tiles bear the names of the templates but are `Guitiles`, so
// a lookup by name and class finds the template.

#include <iterator>

#include "game/content/MyGame_LevelContentTables.h"
#include "game/content/MyGame_ObjectRecordRows.h"

namespace LevelContent {

namespace {

using namespace Rows;

// The array order fixes the object ids, so inserting a record here moves the id of every record
// after it. The 21 "Guitiles" records each match the layer-1 template of the same name: they share
// its animations and the integer after the boolean (spikes3 gives 9 in both layers). Their other
// trailing values, scale and the value after the position can differ; recover has 25, 1, 6.0f,
// true here against 25, 0, 4.0f, false in its template. The tiles sit on a grid with columns near
// x 306, 430 and 551 and rows near y 10, 126 and 237. Hidden tiles share slots with shown ones,
// such as energy at 308, 11 under spikes3 at 306, 10.
constexpr ObjectRecord LAYER_0[] = {
    EditorText(0, "widthlabel", "Widthlabel", "", {399.0f, -250.0f}, 0.1f, true),  // 1
    EditorText(0, "heightlabel", "Heightlabel", "", {400.0f, -287.0f}, 0.1f, true),  // 2
    EditorSprite(0, "guihud", "Guibg", {Anim("Animation9", 1, 1, {1.0f})}, {431.0f, 0.0f}, 0.0f, true, 1, 0, 4.0f, false),  // 3
    EditorSprite(0, "textwidth", "Textwidth", {Anim("textbox", 1, 1, {1.0f})}, {462.0f, -222.0f}, 0.0f, true, 2, 0, 4.0f, false).NotPlaying().NoLoop(),  // 4
    EditorSprite(0, "textheight", "Textheight", {Anim("textbox", 1, 1, {1.0f})}, {462.0f, -259.0f}, 0.0f, true, 2, 0, 4.0f, false).NotPlaying().NoLoop(),  // 5
    EditorSprite(0, "setsize", "SetSize", {Anim("setsize", 2, 1, {1.0f, 1.0f})}, {582.0f, -244.0f}, 0.0f, true, 3, 0, 4.0f, false).NotPlaying().NoLoop(),  // 6
    EditorSprite(0, "rightarr", "Rightarr", {Anim("Animation11", 1, 1, {1.0f})}, {609.0f, 120.0f}, 0.0f, true, 4, 0, 4.0f, false).NotPlaying().NoLoop(),  // 7
    EditorSprite(0, "leftarr", "Leftarr", {Anim("Animation10", 1, 1, {1.0f})}, {245.0f, 123.0f}, 0.0f, false, 5, 0, 4.0f, false).NotPlaying().NoLoop(),  // 8
    EditorSprite(0, "btnselect", "Btnselect", {Anim("Animation8", 1, 1, {1.0f})}, {306.0f, 236.0f}, 0.0f, true, 6, 0, 4.0f, false),  // 9
    EditorSprite(0, "maxmin", "Maxmin", {Anim("Animation12", 2, 1, {1.0f, 1.0f})}, {210.0f, 0.0f}, 0.0f, true, 7, 0, 4.0f, false).NotPlaying().NoLoop(),  // 10
    EditorSprite(0, "instructions", "Instructions", {Anim("Animation2", 1, 1, {1.0f})}, {0.0f, 0.0f}, 0.0f, false, 8, 0, 4.0f, false).NotPlaying().NoLoop(),  // 11
    EditorSprite(0, "spikes3", "Guitiles", {Anim("SPIKES4", 1, 1, {1.0f})}, {306.0f, 10.0f}, 0.1f, true, 9, 0, 4.0f, false),  // 12
    EditorSprite(0, "spikes0", "Guitiles", {Anim("SPIKES1", 1, 1, {1.0f})}, {307.0f, 127.0f}, 0.1f, true, 10, 0, 4.0f, false),  // 13
    EditorSprite(0, "checkpoint", "Guitiles", {Anim("CHECKPOINT", 2, 1, {1.0f, 1.0f})}, {430.0f, 11.0f}, 0.1f, false, 11, 1, 4.0f, false).NotPlaying().NoLoop().Mass(0.0f),  // 14
    EditorSprite(0, "refill", "Guitiles", {Anim("REFILL", 1, 1, {1.0f})}, {551.0f, 11.0f}, 0.1f, false, 12, 1, 4.0f, true),  // 15
    EditorSprite(0, "rightwin", "Guitiles", {Anim("RIGHTWIN", 2, 1, {0.2f, 0.2f})}, {430.0f, 237.0f}, 0.1f, false, 13, 1, 4.0f, true).Scale(1.0f, 0.5f).Mass(0.0f),  // 16
    EditorSprite(0, "topwin", "Guitiles", {Anim("TOPWIN", 2, 1, {0.2f, 0.2f})}, {307.0f, 236.0f}, 0.1f, false, 14, 0, 4.0f, false).Scale(0.5f, 1.0f).Mass(0.0f),  // 17
    EditorSprite(0, "flare2", "Guitiles", {Anim("trap2", 1, 1, {1.0f})}, {306.0f, 127.0f}, 0.1f, false, 15, 0, 4.0f, false),  // 18
    EditorSprite(0, "flare1", "Guitiles", {Anim("trap1", 1, 1, {1.0f})}, {556.0f, 242.0f}, 0.1f, false, 16, 0, 4.0f, false),  // 19
    EditorSprite(0, "flare3", "Guitiles", {Anim("Animation5", 1, 1, {1.0f})}, {307.0f, 236.0f}, 0.1f, false, 17, 0, 4.0f, false),  // 20
    EditorSprite(0, "window", "Guitiles", {Anim("WINDOW", 1, 1, {1.0f}), Anim("WINDOWSHATTER", 3, 2, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f})}, {551.0f, 10.0f}, 0.1f, true, 18, 1, 6.0f, true).NotPlaying().NoLoop(),  // 21
    EditorSprite(0, "barrel", "Guitiles", {Anim("BARREL", 1, 1, {0.1f})}, {430.0f, 10.0f}, 0.1f, true, 19, 1, 6.0f, true).NotPlaying().NoLoop().Mass(0.0f),  // 22
    EditorSprite(0, "robot", "Guitiles", {Anim("RUN", 2, 2, {0.2f, 0.2f, 0.2f, 0.2f}), Anim("DIE", 3, 2, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f})}, {430.0f, 238.0f}, 0.1f, true, 20, 1, 6.0f, true).Mass(0.0f),  // 23
    EditorSprite(0, "createtmc", "Createtmc", {Anim("CREATEBTN", 2, 1, {1.0f, 1.0f})}, {552.0f, -317.0f}, 0.1f, true, 21, 0, 4.0f, false).NotPlaying().NoLoop(),  // 24
    EditorSprite(0, "backtmc", "Backtmc", {Anim("BACK", 2, 1, {1.0f, 1.0f})}, {408.0f, -316.0f}, 0.1f, true, 22, 0, 4.0f, true).NotPlaying().NoLoop(),  // 25
    EditorSprite(0, "bird", "Guitiles", {Anim("BIRD", 1, 1, {1.0f})}, {551.0f, 238.0f}, 0.1f, true, 23, 1, 6.0f, true).Mass(0.0f),  // 26
    EditorSprite(0, "energy", "Guitiles", {Anim("Animation0", 1, 1, {1.0f})}, {308.0f, 11.0f}, 0.1f, false, 24, 1, 4.0f, true).NotPlaying().NoLoop().Mass(0.0f),  // 27
    EditorSprite(0, "recover", "Guitiles", {Anim("LIVES", 1, 1, {1.0f})}, {552.0f, 127.0f}, 0.1f, false, 25, 1, 6.0f, true).Mass(0.0f),  // 28
    EditorSprite(0, "flare", "Guitiles", {Anim("TRAP0", 1, 1, {1.0f})}, {430.0f, 237.0f}, 0.1f, false, 26, 1, 6.0f, true).NotPlaying().NoLoop().Mass(0.0f),  // 29
    EditorSprite(0, "flamer", "Guitiles", {Anim("FLAMER", 1, 1, {1.0f})}, {431.0f, 126.0f}, 0.1f, false, 27, 1, 4.0f, true).Mass(0.0f),  // 30
    EditorSprite(0, "wall", "Guitiles", {Anim("BACKGROUND", 1, 1, {1.0f})}, {307.0f, 236.0f}, 0.1f, true, 28, 0, 4.0f, false),  // 31
    EditorSprite(0, "spikes1", "Guitiles", {Anim("SPIKES2", 1, 1, {1.0f})}, {431.0f, 126.0f}, 0.1f, true, 29, 0, 4.0f, false),  // 32
    EditorSprite(0, "spikes2", "Guitiles", {Anim("SPIKES3", 1, 1, {1.0f})}, {550.0f, 126.0f}, 0.1f, true, 30, 0, 4.0f, false),  // 33
    EditorSprite(0, "info", "Info", {Anim("Animation4", 2, 1, {1.0f, 1.0f})}, {274.0f, -319.0f}, 0.1f, true, 31, 0, 4.0f, false).NotPlaying().NoLoop(),  // 34
    EditorSprite(0, "agentspawn", "Guitiles", {Anim("AGENTSPAWN", 1, 1, {1.0f})}, {551.0f, 237.0f}, 0.1f, false, 32, 0, 4.0f, false).NotPlaying().NoLoop(),  // 35
    EditorSprite(0, "cursor", "CursorClass", {Anim("Animation3", 2, 1, {0.1f, 1.0f})}, {-352.0f, -42.0f}, 0.6f, true, 33, 0, 4.0f, true).NotPlaying().NoLoop(),  // 36
};

// There is one template for each palette tile, plus skybg and wall2, which have no palette tile.
// Unlike the palette tiles, the templates use real classes (Spikes, Flare, Objects, Wall and
// others), and several templates share one class. For example, energy, flamer, refill and recover
// are all "Objects", so their names alone tell them apart within this layer. Every template has
// its boolean set to true, and none of them is scaled. They all lie well off to the left: x runs
// from -2943 to -2543 and y from -446 to 43. robot, window and barrel take 0.1 after the position;
// the rest take 0.
constexpr ObjectRecord LAYER_1[] = {
    EditorSprite(1, "bird", "RobotBirdAI", {Anim("BIRD", 1, 1, {1.0f})}, {-2563.0f, -228.0f}, 0.0f, true, 23, 1, 6.0f, true).Mass(0.0f),  // 1
    EditorSprite(1, "energy", "Objects", {Anim("Animation0", 1, 1, {1.0f})}, {-2559.0f, -106.0f}, 0.0f, true, 24, 1, 4.0f, true).Mass(0.0f),  // 2
    EditorSprite(1, "flare", "Flare", {Anim("TRAP0", 1, 1, {1.0f})}, {-2663.0f, -353.0f}, 0.0f, true, 26, 1, 6.0f, true).NotPlaying().NoLoop().Mass(0.0f),  // 3
    EditorSprite(1, "flamer", "Objects", {Anim("FLAMER", 1, 1, {1.0f})}, {-2559.0f, -15.0f}, 0.0f, true, 27, 1, 4.0f, true).Mass(0.0f),  // 4
    EditorSprite(1, "skybg", "Skybg", {Anim("SKYBG", 1, 1, {1.0f})}, {-2551.0f, 43.0f}, 0.0f, true, 34, 1, 4.0f, true),  // 5
    EditorSprite(1, "wall", "Wall", {Anim("BACKGROUND", 1, 1, {1.0f})}, {-2691.0f, -261.0f}, 0.0f, true, 28, 0, 4.0f, false),  // 6
    EditorSprite(1, "wall2", "Wall", {Anim("WALL", 1, 1, {1.0f})}, {-2693.0f, -168.0f}, 0.0f, true, 35, 0, 4.0f, false),  // 7
    EditorSprite(1, "spikes1", "Spikes", {Anim("SPIKES2", 1, 1, {1.0f})}, {-2899.0f, -149.0f}, 0.0f, true, 29, 0, 4.0f, false),  // 8
    EditorSprite(1, "spikes2", "Spikes", {Anim("SPIKES3", 1, 1, {1.0f})}, {-2922.0f, -228.0f}, 0.0f, true, 30, 0, 4.0f, false),  // 9
    EditorSprite(1, "spikes3", "Spikes", {Anim("SPIKES4", 1, 1, {1.0f})}, {-2935.0f, -303.0f}, 0.0f, true, 9, 0, 4.0f, false),  // 10
    EditorSprite(1, "spikes0", "Spikes", {Anim("SPIKES1", 1, 1, {1.0f})}, {-2909.0f, -79.0f}, 0.0f, true, 10, 0, 4.0f, false),  // 11
    EditorSprite(1, "checkpoint", "Checkpoint", {Anim("CHECKPOINT", 2, 1, {1.0f, 1.0f})}, {-2872.0f, -393.0f}, 0.0f, true, 11, 1, 4.0f, false).NotPlaying().NoLoop().Mass(0.0f),  // 12
    EditorSprite(1, "refill", "Objects", {Anim("REFILL", 1, 1, {1.0f})}, {-2779.0f, -339.0f}, 0.0f, true, 12, 1, 4.0f, true),  // 13
    EditorSprite(1, "rightwin", "Rightwin", {Anim("RIGHTWIN", 2, 1, {0.2f, 0.2f})}, {-2795.0f, -11.0f}, 0.0f, true, 13, 1, 4.0f, true).Mass(0.0f),  // 14
    EditorSprite(1, "topwin", "Topwin", {Anim("TOPWIN", 2, 1, {0.2f, 0.2f})}, {-2943.0f, -425.0f}, 0.0f, true, 14, 0, 4.0f, false).Mass(0.0f),  // 15
    EditorSprite(1, "flare2", "Flare", {Anim("trap2", 1, 1, {1.0f})}, {-2547.0f, -442.0f}, 0.0f, true, 15, 0, 4.0f, false),  // 16
    EditorSprite(1, "flare1", "Flare", {Anim("trap1", 1, 1, {1.0f})}, {-2650.0f, -442.0f}, 0.0f, true, 16, 0, 4.0f, false),  // 17
    EditorSprite(1, "flare3", "Flare", {Anim("Animation5", 1, 1, {1.0f})}, {-2758.0f, -438.0f}, 0.0f, true, 17, 0, 4.0f, false),  // 18
    EditorSprite(1, "recover", "Objects", {Anim("LIVES", 1, 1, {1.0f})}, {-2543.0f, -64.0f}, 0.0f, true, 25, 0, 4.0f, false),  // 19
    EditorSprite(1, "agentspawn", "Agentspawn", {Anim("AGENTSPAWN", 1, 1, {1.0f})}, {-2830.0f, -446.0f}, 0.0f, true, 32, 0, 4.0f, false),  // 20
    EditorSprite(1, "robot", "RobotAI", {Anim("RUN", 2, 2, {0.2f, 0.2f, 0.2f, 0.2f}), Anim("DIE", 3, 2, {0.2f, 0.2f, 0.2f, 0.2f, 0.2f})}, {-2582.0f, -305.0f}, 0.1f, true, 20, 1, 6.0f, true).Mass(0.0f),  // 21
    EditorSprite(1, "window", "Window", {Anim("WINDOW", 1, 1, {1.0f}), Anim("WINDOWSHATTER", 3, 2, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f})}, {-2693.0f, -82.0f}, 0.1f, true, 18, 1, 6.0f, true).NotPlaying().NoLoop(),  // 22
    EditorSprite(1, "barrel", "Barrel", {Anim("BARREL", 1, 1, {0.1f})}, {-2557.0f, -166.0f}, 0.1f, true, 19, 1, 6.0f, true).NotPlaying().NoLoop().Mass(0.0f),  // 23
};

// std::size counts a built-in array's elements at compile time, so adding or removing a record
// without updating 36 or 23 stops the build. The trailing ordinals on each record should stay in
// step with these counts.
static_assert(std::size(LAYER_0) == 36 && std::size(LAYER_1) == 23);

}  // namespace

// constinit makes the compiler set this record set up during constant initialization, so it is
// ready before any dynamic initializer could read it through the level table. The three entries
// are layers 0, 1 and 2 in that order. The empty braces give layer 2 no records, so
// GetLayerRecords(0, 2) yields nothing. The layer arrays have static storage, so what this record
// set refers to stays valid for the whole run.
constinit const LevelRecords LEVEL_0_RECORDS{{LAYER_0, LAYER_1, {}}};

}  // namespace LevelContent
