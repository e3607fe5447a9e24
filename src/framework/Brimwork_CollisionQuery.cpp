#include "framework/Brimwork_CollisionQuery.h"

namespace Brimwork {

// filled in shortly
int32_t CollisionQuery::GetNumberOfCollidedSprites(bool) const { return 0; }
int32_t CollisionQuery::GetNumberOfCollidedCircles() const { return 0; }
int32_t CollisionQuery::GetNumberOfCollidedLineSegments() const { return 0; }
int32_t CollisionQuery::GetNumberOfCollidedTileMaps() const { return 0; }
GameObject* CollisionQuery::GetCollidedSprite(int32_t, bool) const { return nullptr; }
SpriteContact CollisionQuery::GetSpriteContact(int32_t, bool) const { return SpriteContact(); }
const Collision2D::CIR_C* CollisionQuery::GetCircleContact(int32_t) const { return nullptr; }
const Collision2D::LNS_C* CollisionQuery::GetLineSegmentContact(int32_t) const { return nullptr; }
const Collision2D::TMAP_C* CollisionQuery::GetTileMapContact(int32_t) const { return nullptr; }
bool CollisionQuery::IsCollidedWithSprite(const Core::String&, bool) const { return false; }
bool CollisionQuery::IsCollidedWithSpriteLineSegment(uint32_t) const { return false; }
bool CollisionQuery::IsCollidedWithSpriteCircle(uint32_t) const { return false; }
bool CollisionQuery::IsCollidedWithLineSegment(uint32_t) const { return false; }
bool CollisionQuery::IsCollidedWithCircle(uint32_t) const { return false; }
bool CollisionQuery::IsCollidedWithTileMap(const Core::String&) const { return false; }
bool CollisionQuery::IsMyLineSegmentCollided(int32_t) const { return false; }
bool CollisionQuery::IsMyLineSegmentCollided(int32_t, uint32_t) const { return false; }
bool CollisionQuery::IsMyCircleCollided(int32_t) const { return false; }
bool CollisionQuery::IsMyCircleCollided(int32_t, uint32_t) const { return false; }
bool CollisionQuery::GetTileMapEntries(TileMapEntryList, TileMapEntryForm, const TileMapEntryFilter&, int32_t, int32_t,
                                       std::vector<uint8_t>& result) const {
    result.clear();
    return false;
}
bool CollisionQuery::GetTileMapNewEntries_UsingBoundingRectangle(uint8_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                                 std::vector<uint8_t>& result) const {
    result.clear();
    return false;
}
bool CollisionQuery::GetTileMapStaticEntries_UsingBoundingRectangle(uint8_t, int32_t, int32_t, int32_t, int32_t,
                                                                    int32_t, std::vector<uint8_t>& result) const {
    result.clear();
    return false;
}
bool CollisionQuery::GetTileMapNewEntries_UsingHotSpot(uint8_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                       std::vector<uint8_t>& result) const {
    result.clear();
    return false;
}
bool CollisionQuery::GetTileMapStaticEntries_UsingHotSpot(uint8_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                          std::vector<uint8_t>& result) const {
    result.clear();
    return false;
}

}  // namespace Brimwork
