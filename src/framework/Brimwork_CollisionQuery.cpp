/*
 * Answers a game object's questions about its last collision pass by reading its result buffer.
 * Counts and records are held to each list's used count and stored size, and contacts lead back to
 * game objects through the game's collision engine and each collision object's owner. Name
 * questions compare game-object names, user-id questions scan valid records, own-shape questions
 * walk every record, and tile-map entry queries filter one contact's entries into byte indices. A
 * null buffer answers 0, false, null or an empty result.
 */
#include "framework/Brimwork_CollisionQuery.h"

#include <algorithm>

#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_CollisionRecords.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_MainCollisionObject.h"
#include "framework/Brimwork_GameEngines.h"
#include "framework/Brimwork_GameObject.h"

namespace Brimwork {

namespace {

// The game object that added a collision object; null when it has none
// (a restored object not yet claimed) or its owner is not a game object.
GameObject* GameObjectOf(const Collision2D::MainCollisionObject* object) {
    // dynamic_cast gives null when the owner is not a GameObject; a null object is caught before
    // GetOwner is called.
    return object ? dynamic_cast<GameObject*>(object->GetOwner()) : nullptr;
}

// The game object of the other dynamic object of a sprite contact.
GameObject* SpriteOf(int32_t id) {
    Collision2D::CollisionEngine* engine = GetGameCollisionEngine();
    // A sprite contact's id names the other dynamic object; without a collision engine the answer
    // is null.
    return engine ? GameObjectOf(engine->GetDynamicObject(static_cast<uint32_t>(id))) : nullptr;
}

// The game object of the tile map of a tile-map contact.
GameObject* TileMapOwnerOf(int32_t id) {
    Collision2D::CollisionEngine* engine = GetGameCollisionEngine();
    Collision2D::MainCollisionObject* object = engine ? engine->GetObject(static_cast<uint32_t>(id)) : nullptr;
    // Only a tile-map object counts: an id naming an object of another kind answers null.
    if (!object || object->GetKind() != Collision2D::KIND_TILE_MAP) return nullptr;
    return GameObjectOf(object);
}

// The valid entries of a list: its used count, never past the records held.
template <class Record>
int32_t ValidCount(const Collision2D::RecordList<Record>& list) {
    // The size is capped at INT32_MAX before the cast, so a huge vector cannot turn into a
    // negative count.
    const int32_t held = static_cast<int32_t>(std::min<size_t>(list.records.size(), INT32_MAX));
    // Example: used 7 with 5 records gives 5; used -2 gives 0.
    return std::clamp(list.used, 0, held);
}

template <class Record>
const Record* ValidRecord(const Collision2D::RecordList<Record>& list, int32_t index) {
    // Checking against ValidCount keeps list[index] within the records this pass wrote.
    if (index < 0 || index >= ValidCount(list)) return nullptr;
    return &list[index];
}

// The nested records of a geometry contact that this pass wrote.
template <class Record>
int32_t NestedValid(const std::vector<Record>& records, int32_t used) {
    // The same clamp, for a geometry contact's nested vector against its own used counter
    // (currentCirclesNumber or currentLineSegmentsNumber).
    return std::clamp(used, 0, static_cast<int32_t>(std::min<size_t>(records.size(), INT32_MAX)));
}

// The own-shape ids a contact record carries for the shape kind asked.
enum class OwnShape { LineSegment, Circle };

int32_t OwnId(const Collision2D::PointContact& contact, int32_t point, OwnShape shape) {
    // point chooses the slot of the contact's per-point own-shape ids.
    return shape == OwnShape::LineSegment ? contact.myLineSegmentUserId[point] : contact.myCircleUserId[point];
}

// The walk behind IsMyLineSegmentCollided and IsMyCircleCollided: every
// record of the buffer, valid or not, since each pass leaves the records past
// its counts with no points and free own-shape ids.
bool OwnShapeCollided(const Collision2D::CollisionBuffer& buffer, OwnShape shape, int32_t ownId, bool anyOther,
                      uint32_t otherUserId) {
    const auto pointsMatch = [&](const Collision2D::PointContact& contact) {
        if (!anyOther && contact.userId != otherUserId) return false;
        // The point count is held to 0..4, so the per-point id slots read stay within 0..3
        // whatever the record holds.
        const int32_t points = std::clamp(contact.numberOfIntersectedPoints, 0, 4);
        for (int32_t p = 0; p < points; ++p) {
            if (OwnId(contact, p, shape) == ownId) return true;
        }
        return false;
    };
    // The whole records vector is walked, not just ValidCount of it.
    for (const Collision2D::CIR_C& contact : buffer.circleContacts.records)
        if (pointsMatch(contact)) return true;
    for (const Collision2D::LNS_C& contact : buffer.segmentContacts.records)
        if (pointsMatch(contact)) return true;
    // A geometry contact's nested records name one own shape each, in their
    // first place.
    const auto firstMatches = [&](const Collision2D::PointContact& contact) {
        // The other-id test is skipped when anyOther is set, as in the one-argument forms.
        return OwnId(contact, 0, shape) == ownId && (anyOther || contact.userId == otherUserId);
    };
    // Geometry contacts and their nested vectors are also walked whole, past their used counts.
    for (const Collision2D::DGEO_C& contact : buffer.geometryContacts.records) {
        for (const Collision2D::CIR_C& nested : contact.circles)
            if (firstMatches(nested)) return true;
        for (const Collision2D::LNS_C& nested : contact.lineSegments)
            if (firstMatches(nested)) return true;
    }
    return false;
}

// Whether an entry passes every filter the form lets take part.
bool EntryMatches(const Collision2D::TMAP_DATA_BASE& entry, TileMapEntryList list, TileMapEntryForm form,
                  const TileMapEntryFilter& filter) {
    // Each filter field left at its "any" value (255 id, negative cell, side 0, negative hot spot)
    // lets every entry through.
    if (filter.id != TILE_ID_ANY && entry.id != filter.id) return false;
    if (filter.cellX >= 0 && entry.cellX != filter.cellX) return false;
    if (filter.cellY >= 0 && entry.cellY != filter.cellY) return false;
    const bool hotSpot = form == TILE_MAP_USING_HOT_SPOT;
    if (hotSpot && filter.hotSpotIndex >= 0 && entry.hotSpotIndex != filter.hotSpotIndex) return false;
    // Example: a hot-spot query on static entries ignores collisionSide; every other form and list
    // compares it.
    const bool sideTakesPart = !(hotSpot && list == TILE_MAP_STATIC_ENTRIES);
    if (sideTakesPart && filter.collisionSide != TILE_SIDE_ANY && entry.collisionSide != filter.collisionSide)
        return false;
    return true;
}

template <class Entry>
void CollectEntries(const std::vector<Entry>& entries, uint32_t validCount, TileMapEntryList list,
                    TileMapEntryForm form, const TileMapEntryFilter& filter, int32_t firstEntry,
                    std::vector<uint8_t>& result) {
    // The contact's count is capped by the entries actually stored.
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(validCount, entries.size()));
    // Unsigned, so a negative first entry starts past every entry.
    for (uint32_t i = static_cast<uint32_t>(firstEntry); i < count; ++i) {
        // Only the low byte of the index is kept: entry 300 is reported as 44.
        if (EntryMatches(entries[i], list, form, filter)) result.push_back(static_cast<uint8_t>(i & 0xFFu));
    }
}

}  // namespace

int32_t CollisionQuery::GetNumberOfCollidedSprites(bool geometry) const {
    if (!m_buffer) return 0;
    // GetNumberOfCollidedSprites(true) is the count the geometry-contact walks rely on.
    return geometry ? ValidCount(m_buffer->geometryContacts) : ValidCount(m_buffer->rectangleContacts);
}

int32_t CollisionQuery::GetNumberOfCollidedCircles() const { return m_buffer ? ValidCount(m_buffer->circleContacts) : 0; }

int32_t CollisionQuery::GetNumberOfCollidedLineSegments() const {
    return m_buffer ? ValidCount(m_buffer->segmentContacts) : 0;
}

int32_t CollisionQuery::GetNumberOfCollidedTileMaps() const {
    return m_buffer ? ValidCount(m_buffer->tileMapContacts) : 0;
}

GameObject* CollisionQuery::GetCollidedSprite(int32_t index, bool geometry) const {
    const SpriteContact contact = GetSpriteContact(index, geometry);
    // Only the record kind asked for is set, so at most one branch applies; an index out of range
    // leaves both null.
    if (contact.geometry) return SpriteOf(contact.geometry->id);
    if (contact.rectangle) return SpriteOf(contact.rectangle->id);
    return nullptr;
}

SpriteContact CollisionQuery::GetSpriteContact(int32_t index, bool geometry) const {
    SpriteContact contact;
    if (!m_buffer) return contact;
    if (geometry)
        contact.geometry = ValidRecord(m_buffer->geometryContacts, index);
    else
        contact.rectangle = ValidRecord(m_buffer->rectangleContacts, index);
    return contact;
}

const Collision2D::CIR_C* CollisionQuery::GetCircleContact(int32_t index) const {
    return m_buffer ? ValidRecord(m_buffer->circleContacts, index) : nullptr;
}

const Collision2D::LNS_C* CollisionQuery::GetLineSegmentContact(int32_t index) const {
    return m_buffer ? ValidRecord(m_buffer->segmentContacts, index) : nullptr;
}

const Collision2D::TMAP_C* CollisionQuery::GetTileMapContact(int32_t index) const {
    return m_buffer ? ValidRecord(m_buffer->tileMapContacts, index) : nullptr;
}

bool CollisionQuery::IsCollidedWithSprite(const Core::String& name, bool geometry) const {
    for (int32_t i = 0, n = GetNumberOfCollidedSprites(geometry); i < n; ++i) {
        const GameObject* other = GetCollidedSprite(i, geometry);
        // Contacts whose other object has gone or has no game object are skipped; names must match
        // exactly.
        if (other && other->GetName() == name) return true;
    }
    return false;
}

bool CollisionQuery::IsCollidedWithSpriteLineSegment(uint32_t userId) const {
    return AnyGeometryContactTouched(&Collision2D::DGEO_C::lineSegments,
                                     &Collision2D::DGEO_C::currentLineSegmentsNumber, userId);
}

bool CollisionQuery::IsCollidedWithSpriteCircle(uint32_t userId) const {
    return AnyGeometryContactTouched(&Collision2D::DGEO_C::circles, &Collision2D::DGEO_C::currentCirclesNumber, userId);
}

template <class Nested>
bool CollisionQuery::AnyGeometryContactTouched(std::vector<Nested> Collision2D::DGEO_C::*list,
                                               int32_t Collision2D::DGEO_C::*used, uint32_t userId) const {
    // The count is 0 without a buffer, so m_buffer is dereferenced only when it exists.
    for (int32_t i = 0, n = GetNumberOfCollidedSprites(true); i < n; ++i) {
        const Collision2D::DGEO_C& contact = m_buffer->geometryContacts[i];
        // The member pointers choose the line-segment or circle vector together with its matching
        // used counter.
        const std::vector<Nested>& records = contact.*list;
        for (int32_t k = 0, m = NestedValid(records, contact.*used); k < m; ++k) {
            if (records[static_cast<size_t>(k)].userId == userId) return true;
        }
    }
    return false;
}

bool CollisionQuery::IsCollidedWithLineSegment(uint32_t userId) const {
    // The same guard: with no buffer the count is 0 and m_buffer is never read.
    for (int32_t i = 0, n = GetNumberOfCollidedLineSegments(); i < n; ++i) {
        if (m_buffer->segmentContacts[i].userId == userId) return true;
    }
    return false;
}

bool CollisionQuery::IsCollidedWithCircle(uint32_t userId) const {
    for (int32_t i = 0, n = GetNumberOfCollidedCircles(); i < n; ++i) {
        if (m_buffer->circleContacts[i].userId == userId) return true;
    }
    return false;
}

bool CollisionQuery::IsCollidedWithTileMap(const Core::String& name) const {
    for (int32_t i = 0, n = GetNumberOfCollidedTileMaps(); i < n; ++i) {
        // A tile-map contact's id names the map's main collision object.
        const GameObject* owner = TileMapOwnerOf(m_buffer->tileMapContacts[i].id);
        if (owner && owner->GetName() == name) return true;
    }
    return false;
}

bool CollisionQuery::IsMyLineSegmentCollided(int32_t ownId) const {
    // The trailing 0 is not compared, since anyOther is true.
    return m_buffer && OwnShapeCollided(*m_buffer, OwnShape::LineSegment, ownId, true, 0);
}

bool CollisionQuery::IsMyLineSegmentCollided(int32_t ownId, uint32_t otherUserId) const {
    return m_buffer && OwnShapeCollided(*m_buffer, OwnShape::LineSegment, ownId, false, otherUserId);
}

bool CollisionQuery::IsMyCircleCollided(int32_t ownId) const {
    return m_buffer && OwnShapeCollided(*m_buffer, OwnShape::Circle, ownId, true, 0);
}

bool CollisionQuery::IsMyCircleCollided(int32_t ownId, uint32_t otherUserId) const {
    return m_buffer && OwnShapeCollided(*m_buffer, OwnShape::Circle, ownId, false, otherUserId);
}

bool CollisionQuery::GetTileMapEntries(TileMapEntryList list, TileMapEntryForm form, const TileMapEntryFilter& filter,
                                       int32_t tileMapContact, int32_t firstEntry, std::vector<uint8_t>& result) const {
    // Cleared first, so an invalid contact or an unmatched filter leaves result empty.
    result.clear();
    const Collision2D::TMAP_C* contact = GetTileMapContact(tileMapContact);
    if (!contact) return false;
    // Static entries are bounded by currentStaticIdsNumber, new ones by currentNewIdsNumber.
    if (list == TILE_MAP_STATIC_ENTRIES)
        CollectEntries(contact->staticEntries, contact->currentStaticIdsNumber, list, form, filter, firstEntry, result);
    else
        CollectEntries(contact->newEntries, contact->currentNewIdsNumber, list, form, filter, firstEntry, result);
    return !result.empty();
}

bool CollisionQuery::GetTileMapNewEntries_UsingBoundingRectangle(uint8_t id, int32_t cellX, int32_t cellY,
                                                                 int32_t collisionSide, int32_t tileMapContact,
                                                                 int32_t firstEntry,
                                                                 std::vector<uint8_t>& result) const {
    // The hot-spot index is -1, though the bounding-rectangle form never compares it.
    const TileMapEntryFilter filter{id, cellX, cellY, collisionSide, -1};
    return GetTileMapEntries(TILE_MAP_NEW_ENTRIES, TILE_MAP_USING_BOUNDING_RECTANGLE, filter, tileMapContact,
                             firstEntry, result);
}

bool CollisionQuery::GetTileMapStaticEntries_UsingBoundingRectangle(uint8_t id, int32_t cellX, int32_t cellY,
                                                                    int32_t collisionSide, int32_t tileMapContact,
                                                                    int32_t firstEntry,
                                                                    std::vector<uint8_t>& result) const {
    const TileMapEntryFilter filter{id, cellX, cellY, collisionSide, -1};
    return GetTileMapEntries(TILE_MAP_STATIC_ENTRIES, TILE_MAP_USING_BOUNDING_RECTANGLE, filter, tileMapContact,
                             firstEntry, result);
}

bool CollisionQuery::GetTileMapNewEntries_UsingHotSpot(uint8_t id, int32_t hotSpotIndex, int32_t cellX, int32_t cellY,
                                                       int32_t collisionSide, int32_t tileMapContact,
                                                       int32_t firstEntry, std::vector<uint8_t>& result) const {
    const TileMapEntryFilter filter{id, cellX, cellY, collisionSide, hotSpotIndex};
    return GetTileMapEntries(TILE_MAP_NEW_ENTRIES, TILE_MAP_USING_HOT_SPOT, filter, tileMapContact, firstEntry,
                             result);
}

bool CollisionQuery::GetTileMapStaticEntries_UsingHotSpot(uint8_t id, int32_t hotSpotIndex, int32_t cellX,
                                                          int32_t cellY, int32_t tileMapContact, int32_t firstEntry,
                                                          std::vector<uint8_t>& result) const {
    // The side is set to any, since hot-spot static queries leave collisionSide out in any case.
    const TileMapEntryFilter filter{id, cellX, cellY, TILE_SIDE_ANY, hotSpotIndex};
    return GetTileMapEntries(TILE_MAP_STATIC_ENTRIES, TILE_MAP_USING_HOT_SPOT, filter, tileMapContact, firstEntry,
                             result);
}

}  // namespace Brimwork
