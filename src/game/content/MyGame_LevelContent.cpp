/*
 * Hands out each layer's object records by looking the level up in a fixed table of per-level
 * record sets and then picking the layer.
 */
#include "game/content/MyGame_LevelContent.h"

#include "game/content/MyGame_LevelContentTables.h"

namespace LevelContent {

namespace {

// Entry n must be level n's record set.
const LevelRecords* const LEVELS[LEVEL_COUNT] = {
    &LEVEL_0_RECORDS, &LEVEL_1_RECORDS, &LEVEL_2_RECORDS, &LEVEL_3_RECORDS, &LEVEL_4_RECORDS,
    &LEVEL_5_RECORDS, &LEVEL_6_RECORDS, &LEVEL_7_RECORDS, &LEVEL_8_RECORDS,
};

}  // namespace

std::span<const ObjectRecord> GetLayerRecords(int32_t level, int32_t layer) {
    if (level < 0 || level >= LEVEL_COUNT || layer < 0 || layer >= LAYERS_PER_LEVEL) return {};
    return LEVELS[level]->layers[layer];
}

}  // namespace LevelContent
