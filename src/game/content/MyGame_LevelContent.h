#pragma once

// The objects placed in the nine levels at design time: per level and
// layer, the records of the layer's creators in the order its builder must
// run them (that order fixes the object ids and the update order).

#include <cstdint>
#include <span>

#include "game/content/MyGame_ObjectRecord.h"

namespace LevelContent {

inline constexpr int32_t LEVEL_COUNT = 9;
inline constexpr int32_t LAYERS_PER_LEVEL = 3;

// The records of one layer in creation order; empty for a layer without
// objects and for a level or layer out of range.
std::span<const ObjectRecord> GetLayerRecords(int32_t level, int32_t layer);

}  // namespace LevelContent
