#pragma once
// The collision id: the one 32-bit value by which game objects, scripts and
// result records name a collision object. Bits 0-15 hold the object's slot in
// its layer's table of its kind plus the kind's base, bits 16-23 its Z
// collision value when the id was made, bits 24-31 the layer. Slot 0 is never
// used, so a low part equal to a base names nothing, and the kind follows from
// the range of the low part alone.

#include <cstdint>

namespace Collision2D {

// The kind of a collision object (MainCollisionObject::kind).
enum CollisionKind : int32_t {
    KIND_UNSET = -1,
    KIND_DYNAMIC_OBJECT = 0,
    KIND_STATIC_CIRCLE = 2,
    KIND_STATIC_LINE_SEGMENT = 3,
    KIND_TILE_MAP = 6,
};

// Bases of the low part, and the highest slot each kind can address.
constexpr uint32_t STATIC_CIRCLE_BASE = 535;
constexpr uint32_t STATIC_LINE_SEGMENT_BASE = 3535;
constexpr uint32_t UNUSED_KIND4_BASE = 6535;
constexpr uint32_t UNUSED_KIND5_BASE = 7535;
constexpr uint32_t TILE_MAP_BASE = 8535;
constexpr uint32_t DYNAMIC_OBJECT_BASE = 9535;
constexpr int32_t MAX_STATIC_CIRCLE_SLOT = 2999;
constexpr int32_t MAX_STATIC_LINE_SEGMENT_SLOT = 2999;
constexpr int32_t MAX_TILE_MAP_SLOT = 999;
constexpr int32_t MAX_DYNAMIC_OBJECT_SLOT = 56000;
// Layer numbers are one byte of the id.
constexpr int32_t MAX_LAYER_COUNT = 256;

// lowPart | Z << 16 | layer << 24. The low part is not masked: callers pass
// values below 65536.
uint32_t MakeCollisionId(uint32_t lowPart, uint8_t layer, uint8_t z);
void SplitCollisionId(uint32_t id, uint32_t& lowPart, uint8_t& layer, uint8_t& z);

// What an id names inside its layer.
struct CollisionIdTarget {
    uint8_t layer = 0;
    uint8_t z = 0;
    int32_t kind = KIND_UNSET;
    int32_t slot = 0;
};
// Decides the kind by the range of the low part and the slot within it; false
// for a low part that names nothing (below 535, a base itself, or the ranges
// of the two kinds that have no objects).
bool ResolveCollisionId(uint32_t id, CollisionIdTarget& target);
// The base of a kind's low parts, 0 for kinds without objects.
uint32_t KindBase(int32_t kind);
// The highest slot of a kind, 0 for kinds without objects.
int32_t MaxSlotOfKind(int32_t kind);

}  // namespace Collision2D
