#pragma once
// The nine levels of the game as data: name, level and camera classes,
// the layers' collision grids, and the objects each level mounts on one
// another once its layers are filled.

#include <cstdint>

#include "math/Math_Color.h"

namespace LevelTable {

struct Partition {
    float x;
    float y;
    int32_t width;
    int32_t height;
};

struct LevelRow {
    const char* name;
    const char* levelClass;   // registered class name
    const char* cameraClass;  // registered class name
    const char* cameraName;
    Partition partitions[3];  // layers 0, 1, 2
};

inline constexpr int32_t PARTITION_CELL_SIZE = 100;
inline constexpr float LAYER_Z[3] = {0.0f, 0.0f, 869.117004f};
inline constexpr const char* LAYER_NAMES[3] = {nullptr, "layer1", "layer2"};
// Layer 0 is named after its level with this ending.
inline constexpr const char* HUD_SUFFIX = "_HUD";
inline constexpr float CAMERA_FIELD_OF_VIEW = 45.0f;
inline constexpr int32_t VIEWPORT_WIDTH = 1280;
inline constexpr int32_t VIEWPORT_HEIGHT = 720;
inline constexpr float CLEAR_GREY = 64.0f / 255.0f;

inline Math::Color ClearColour() { return Math::Color(CLEAR_GREY, CLEAR_GREY, CLEAR_GREY, 1.0f); }

inline constexpr Partition SCREEN{-640.0f, -360.0f, 1280, 720};

inline constexpr LevelRow LEVELS[9] = {
    {"tilemapcreator", "Tilemapcreator", "MouseCam", "mousecam",
     {{-2615.0f, -621.0f, 3523, 1266}, {-3007.0f, -523.0f, 3871, 1107}, {-400.0f, -300.0f, 1026, 1318}}},
    {"Menu", "Menu", "Brimwork::Camera", "camera0", {SCREEN, {-767.0f, -360.0f, 1407, 720}, SCREEN}},
    {"levelSelection", "LevelSelection", "Brimwork::Camera", "camera0",
     {SCREEN, {-640.0f, -361.0f, 1280, 1096}, SCREEN}},
    {"levelscene", "Levelscene", "LevelCamera", "levelcamera",
     {{-790.0f, -674.0f, 1430, 1034}, {-940.0f, -660.0f, 1580, 1126}, SCREEN}},
    {"winlevel", "WinLevel", "Brimwork::Camera", "camera0", {SCREEN, SCREEN, SCREEN}},
    {"leveleditselection", "LevelEditSelection", "Brimwork::Camera", "camera0", {SCREEN, SCREEN, SCREEN}},
    {"Credit", "Brimwork::Level", "Brimwork::Camera", "camera0", {SCREEN, SCREEN, SCREEN}},
    {"LoseLevel", "WinLevel", "Brimwork::Camera", "camera0", {SCREEN, {-640.0f, -360.0f, 1420, 720}, SCREEN}},
    {"tutorialevel", "Tutoriallevel", "LevelCamera", "levelcamera",
     {SCREEN, {-920.0f, -660.0f, 5529, 2127}, SCREEN}},
};

// The second object is mounted on the first and follows it.
struct Mount {
    uint32_t level;
    int32_t supportLayer;
    const char* support;
    int32_t objectLayer;
    const char* object;
};

inline constexpr Mount MOUNTS[] = {
    {1, 1, "cursor", 1, "cursorPS"},
    {3, 0, "agent", 0, "FlamingParticle"},
    {3, 1, "agent", 1, "arm"},
    {3, 1, "arm", 1, "JetPack"},
    {4, 1, "agent", 1, "flaming"},
    {8, 0, "agent", 0, "FlamingParticle"},
    {8, 1, "arm", 1, "JetPack"},
    {8, 1, "agent", 1, "arm"},
};

}  // namespace LevelTable
