/*
 * Packs a low part, a layer and a Z value into one 32-bit collision id, splits it again, and maps
 * the low part onto a kind and slot. The kRanges table drives both ResolveCollisionId and
 * KindBase, while MaxSlotOfKind gives each range's width as a separate constant.
 */
#include "collision/Collision_Id.h"

namespace Collision2D {

uint32_t MakeCollisionId(uint32_t lowPart, uint8_t layer, uint8_t z) {
    // Example: low part 540, layer 3, Z 7 gives 0x0307021C; a low part of 65536 or more would
    // spill into the Z byte.
    return lowPart | (static_cast<uint32_t>(z) << 16) | (static_cast<uint32_t>(layer) << 24);
}

void SplitCollisionId(uint32_t id, uint32_t& lowPart, uint8_t& layer, uint8_t& z) {
    lowPart = id & 0xFFFFu;
    z = static_cast<uint8_t>((id >> 16) & 0xFFu);
    layer = static_cast<uint8_t>(id >> 24);
}

namespace {

// The kinds in ascending order of their bases, with the last low part of each.
struct Range {
    int32_t kind;
    uint32_t base;
    uint32_t last;
};
constexpr Range kRanges[] = {
    {KIND_STATIC_CIRCLE, STATIC_CIRCLE_BASE, STATIC_LINE_SEGMENT_BASE - 1},
    {KIND_STATIC_LINE_SEGMENT, STATIC_LINE_SEGMENT_BASE, UNUSED_KIND4_BASE - 1},
    {KIND_TILE_MAP, TILE_MAP_BASE, DYNAMIC_OBJECT_BASE - 1},
    {KIND_DYNAMIC_OBJECT, DYNAMIC_OBJECT_BASE, 0xFFFFu},
};

}  // namespace

bool ResolveCollisionId(uint32_t id, CollisionIdTarget& target) {
    uint32_t low = 0;
    SplitCollisionId(id, low, target.layer, target.z);
    target.kind = KIND_UNSET;
    target.slot = 0;
    for (const Range& range : kRanges) {
        // A low part equal to a base is slot 0 and names nothing, and 6535 to 8535 fall in no
        // range, so those resolve to false. Example: 540 gives static circle slot 5.
        if (low <= range.base || low > range.last) continue;
        target.kind = range.kind;
        target.slot = static_cast<int32_t>(low - range.base);
        return true;
    }
    return false;
}

// Any kind missing from kRanges, KIND_UNSET included, gets 0.
uint32_t KindBase(int32_t kind) {
    for (const Range& range : kRanges)
        if (range.kind == kind) return range.base;
    return 0;
}

int32_t MaxSlotOfKind(int32_t kind) {
    switch (kind) {
        case KIND_STATIC_CIRCLE: return MAX_STATIC_CIRCLE_SLOT;
        case KIND_STATIC_LINE_SEGMENT: return MAX_STATIC_LINE_SEGMENT_SLOT;
        case KIND_TILE_MAP: return MAX_TILE_MAP_SLOT;
        case KIND_DYNAMIC_OBJECT: return MAX_DYNAMIC_OBJECT_SLOT;
        default: return 0;
    }
}

}  // namespace Collision2D
