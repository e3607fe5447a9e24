#pragma once
// The ranges of the game's own saved fields: for each class, one entry per
// field in the order its Save writes them (SavedFields::Load takes them in
// that order). Each range holds every value the game itself can give the
// field, from the constants it starts with, the content it places and its
// own steps; a saved game with a value outside was damaged or edited, and
// fails to load. Flags and names are ANY.

#include <cstdint>
#include <limits>
#include <tuple>

#include "game/levels/MyGame_CustomLevelFile.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_FlareTrap.h"
#include "game/objects/MyGame_MiniBossAI.h"
#include "game/objects/MyGame_MouseCam.h"
#include "game/objects/MyGame_RobotAI.h"
#include "game/objects/MyGame_RobotBirdAI.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_SpecialAgent.h"
#include "game/objects/MyGame_menu_chooser.h"

namespace SavedRanges {

using SavedFields::ANY;
using Int = SavedFields::Range<int32_t>;
using Float = SavedFields::Range<float>;

constexpr Int Exactly(int32_t value) { return {value, value}; }

// Any int: a value the game copies from elsewhere and only shows or places.
inline constexpr Int ANY_INT{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
// Any finite float: what a frame of any length can leave in a field.
inline constexpr Float FINITE{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max()};
// A viewport's or window's side: viewports hold no negative size.
inline constexpr Int SIDE{0, std::numeric_limits<int32_t>::max()};
inline constexpr Float SIDE_F{0.0f, std::numeric_limits<float>::max()};
// A side of a map: the level files' cap.
inline constexpr Int MAP_SIDE{0, CustomLevel::MAX_GRID_SIDE};
// A cell of the editor's grid: below the largest side (a marker stays on
// (0, 0) while the grid is empty).
inline constexpr Int MAP_CELL{0, CustomLevel::MAX_GRID_SIDE - 1};
// A code of the editor's grid: it keeps only codes its table names.
inline constexpr Int TILE_CODE{0, CustomLevel::TILE_CODE_COUNT - 1};
// The editor's palette pages.
inline constexpr Int PALETTE_PAGE{1, 3};

inline constexpr auto AGENT = std::tuple{
    Int{-Agent::MOVE_FORCE, Agent::MOVE_FORCE},  // xMove: A or D, set anew each frame
    ANY_INT,                                     // yMove: the jet's push for a frame of any length, set anew each frame
    Exactly(Agent::MOVE_FORCE),                  // moveForce
    Exactly(Agent::JET_BASE),                    // jetBase
    Exactly(Agent::JET_GAIN),                    // jetGain
    ANY,                                         // moving
    ANY,                                         // facingLeft
    ANY,                                         // jetting
    FINITE,                                      // energy: drained and refilled by the frame's length
    ANY,                                         // energyEmpty
    ANY,                                         // airborne
    ANY,                                         // grounded
    ANY,                                         // refilling
    Int{Agent::BASE_MAX_ENERGY, Agent::MAX_ENERGY},  // maxEnergy: one step per energy level
    Float{0.0f, 20.0f},                          // drainRate: 0, 10, 15 or 20
    ANY,                                         // refillEnabled
    ANY,                                         // thrustRequested
    Exactly(Agent::THRUST_FORCE),                // thrustForce
    Exactly(Agent::THRUST_COST),                 // thrustCost
    ANY,                                         // hasFlamer
    Int{1, Agent::MAX_ENERGY_LEVEL},             // energyLevel
    Exactly(Agent::ENERGY_PER_LEVEL),            // energyPerLevel
    Exactly(Agent::BASE_MAX_ENERGY),             // baseMaxEnergy
    Int{0, Agent::MAX_LIVES},                    // lives
    ANY,                                         // hitPending
    SIDE,                                        // viewportHeight
    SIDE,                                        // viewportWidth
    ANY,                                         // checkpointReached
    ANY,                                         // standingContact
    Exactly(Agent::START_LIVES),                 // startLives
    ANY,                                         // invulnerable
    ANY,                                         // infiniteEnergy
};

inline constexpr auto ROBOT = std::tuple{
    Exactly(RobotAI::SIGHT_RANGE),           // sightRange
    Exactly(RobotAI::SHOT_SPEED),            // shotSpeed
    ANY,                                     // holdFire
    ANY,                                     // hitByBlast
    Int{0, RobotAI::START_HIT_POINTS},       // hitPoints: they stop at 0
    Int{0, RobotAI::FRENZY_RINGS},           // frenzyShots: counted down to 0
    ANY,                                     // burning
    ANY,                                     // dead
};

inline constexpr auto ROBOT_BIRD = std::tuple{
    ANY,                                     // flipped
    ANY,                                     // agentNear
    ANY,                                     // agentInRange
    Int{0, RobotBirdAI::START_HIT_POINTS},   // hitPoints: they stop at 0
    ANY,                                     // damaged
    ANY,                                     // dead
};

inline constexpr auto MINI_BOSS = std::tuple{
    Exactly(MiniBossAI::SHOT_SPEED),                   // shotSpeed
    Int{MiniBossAI::ZONE_NONE, MiniBossAI::ZONE_FAR},  // attackZone
    Int{0, MiniBossAI::FAR_ATTACKS},                   // attackCount
    ANY,                                               // vulnerable
    Int{0, MiniBossAI::MAX_HIT_POINTS},                // hitPoints: they stop at 0
    Exactly(MiniBossAI::MAX_HIT_POINTS),               // maxHitPoints
    ANY,                                               // flameContact
    ANY,                                               // active
};

// The muzzle and angle ends span the kinds' table (checked where it stands).
inline constexpr auto FLARE_TRAP = std::tuple{
    Int{0, FlareTrap::KIND_COUNT - 1},  // kind
    Int{0, 20},                         // muzzleOffsetX
    Int{-20, 23},                       // muzzleOffsetY
    Int{-90, 180},                      // shotAngle
};

inline constexpr auto ARM = std::tuple{SIDE, SIDE};  // resolutionHeight, resolutionWidth

// viewportWidth, viewportHeight, resolutionHeight, resolutionWidth
inline constexpr auto FILE_READ = std::tuple{SIDE, SIDE, SIDE, SIDE};

inline constexpr auto MENU_CHOOSER = std::tuple{
    Int{0, menu_chooser::ROW_COUNT - 1},                   // selection: it indexes the rows
    ANY_INT, ANY_INT, ANY_INT, ANY_INT, ANY_INT,           // rowY: the buttons' heights, truncated
};

inline constexpr auto SPECIAL_AGENT = std::tuple{
    Exactly(SpecialAgent::BOB_SPEED),  // bobSpeed
    Int{0, 1},                         // holdPosition: set by the win screen
};

inline constexpr auto MOUSE_CAM = std::tuple{
    SIDE_F,                        // viewportHeight
    SIDE_F,                        // viewportWidth
    ANY,                           // edgeScroll
    Int{0, MouseCam::MAX_ZOOM_LEVEL},  // zoomLevel
};

// The editor's fields before its grid; the grid's own size and cells follow
// (MAP_SIDE, TILE_CODE), and the size fields must equal the grid's.
inline constexpr auto TILEMAP_CREATOR = std::tuple{
    SIDE_F,        // viewportHeight
    SIDE_F,        // viewportWidth
    ANY,           // selectedTile
    MAP_SIDE,      // gridRows
    MAP_SIDE,      // gridColumns
    ANY,           // file name (checked as a bare name of the level folder)
    PALETTE_PAGE,  // palettePage
    ANY, ANY, ANY, ANY, ANY, ANY,  // cursorOverPanel, loaded, placing, erasing, widthFocus, heightFocus
    MAP_CELL, MAP_CELL,            // spawnCell
    MAP_CELL, MAP_CELL,            // checkpointCell
};

// The play level's game-wide values; the map's cells are also within the
// level files' cap.
inline constexpr auto PLAY_LEVEL = std::tuple{
    ANY,       // levelActive
    MAP_SIDE,  // mapRows
    MAP_SIDE,  // mapColumns
    ANY,       // currentLevelFile (checked as a bare name of the level folder)
    ANY,       // checkpointMode
    ANY,       // respawnAtCheckpoint
};

}  // namespace SavedRanges
