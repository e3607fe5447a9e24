#pragma once

// The per-level tables behind GetLayerRecords: each level's file defines
// its own, constant-initialised so that no start-up order matters.

#include <span>

#include "game/content/MyGame_ObjectRecord.h"

namespace LevelContent {

struct LevelRecords {
    std::span<const ObjectRecord> layers[3];
};

extern const LevelRecords LEVEL_0_RECORDS;
extern const LevelRecords LEVEL_1_RECORDS;
extern const LevelRecords LEVEL_2_RECORDS;
extern const LevelRecords LEVEL_3_RECORDS;
extern const LevelRecords LEVEL_4_RECORDS;
extern const LevelRecords LEVEL_5_RECORDS;
extern const LevelRecords LEVEL_6_RECORDS;
extern const LevelRecords LEVEL_7_RECORDS;
extern const LevelRecords LEVEL_8_RECORDS;

}  // namespace LevelContent
