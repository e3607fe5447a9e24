#pragma once
// What a game object touched in the last collision pass, as the game's
// classes ask it: a small value over the object's result buffer (null when
// the object has no dynamic collision object). The buffer belongs to the
// dynamic object and is rewritten by every pass, so a query must not outlive
// the collision object. Without a buffer every question answers 0, false,
// null or nothing. Records and entries are read only below the valid counts
// of this pass; an index outside them answers null.

#include <cstdint>
#include <vector>

#include "core/Core_String.h"

namespace Collision2D {
class BRECT_C;
class CIR_C;
class CollisionBuffer;
class DGEO_C;
class LNS_C;
class TMAP_C;
}  // namespace Collision2D

namespace Brimwork {

class GameObject;

// The two entry lists of a tile-map contact.
enum TileMapEntryList : int32_t {
    TILE_MAP_NEW_ENTRIES = 0,
    TILE_MAP_STATIC_ENTRIES = 1,
};

// Which fields a tile-map entry query compares: the bounding-rectangle forms
// use id, cellX, cellY and collisionSide; the hot-spot forms add
// hotSpotIndex, and on static entries leave collisionSide out.
enum TileMapEntryForm : int32_t {
    TILE_MAP_USING_BOUNDING_RECTANGLE = 0,
    TILE_MAP_USING_HOT_SPOT = 1,
};

// The "any" values of the filters: a filter holding one takes no part.
constexpr uint8_t TILE_ID_ANY = 255;
constexpr int32_t TILE_SIDE_ANY = 0;

struct TileMapEntryFilter {
    uint8_t id = TILE_ID_ANY;
    int32_t cellX = -1;         // negative: any
    int32_t cellY = -1;         // negative: any
    int32_t collisionSide = TILE_SIDE_ANY;
    int32_t hotSpotIndex = -1;  // negative: any
};

// One sprite contact: the bounding-rectangle record or the geometry record,
// as asked; both null without one.
struct SpriteContact {
    const Collision2D::BRECT_C* rectangle = nullptr;
    const Collision2D::DGEO_C* geometry = nullptr;
};

class CollisionQuery {
public:
    CollisionQuery() = default;
    explicit CollisionQuery(Collision2D::CollisionBuffer* buffer) : m_buffer(buffer) {}

    Collision2D::CollisionBuffer* GetBuffer() const { return m_buffer; }

    // ------------------------------------------------------ valid counts
    // Of the geometry sprite contacts when geometry, else of the
    // bounding-rectangle ones.
    int32_t GetNumberOfCollidedSprites(bool geometry) const;
    int32_t GetNumberOfCollidedCircles() const;
    int32_t GetNumberOfCollidedLineSegments() const;
    int32_t GetNumberOfCollidedTileMaps() const;

    // ------------------------------------------------------ records
    // The game object that owns the other dynamic object of that contact;
    // null when that object no longer exists or has no game object.
    GameObject* GetCollidedSprite(int32_t index, bool geometry) const;
    SpriteContact GetSpriteContact(int32_t index, bool geometry) const;
    const Collision2D::CIR_C* GetCircleContact(int32_t index) const;
    const Collision2D::LNS_C* GetLineSegmentContact(int32_t index) const;
    const Collision2D::TMAP_C* GetTileMapContact(int32_t index) const;

    // ------------------------------------------------------ questions
    // Whether a valid sprite contact's other object belongs to a game object
    // of exactly that name.
    bool IsCollidedWithSprite(const Core::String& name, bool geometry) const;
    // Whether a valid geometry contact touched another sprite's segment (or
    // circle) of that user id.
    bool IsCollidedWithSpriteLineSegment(uint32_t userId) const;
    bool IsCollidedWithSpriteCircle(uint32_t userId) const;
    // Whether a valid contact with a static segment (or circle) has that
    // user id.
    bool IsCollidedWithLineSegment(uint32_t userId) const;
    bool IsCollidedWithCircle(uint32_t userId) const;
    // Whether a valid tile-map contact's map belongs to a game object of
    // exactly that name.
    bool IsCollidedWithTileMap(const Core::String& name) const;
    // Whether one of the object's own segments (or circles) of that user id
    // made a contact, optionally with the shape of user id otherUserId. The
    // whole lists are walked, valid or not: each pass resets the records
    // beyond its counts to no points and free own-shape ids.
    bool IsMyLineSegmentCollided(int32_t ownId) const;
    bool IsMyLineSegmentCollided(int32_t ownId, uint32_t otherUserId) const;
    bool IsMyCircleCollided(int32_t ownId) const;
    bool IsMyCircleCollided(int32_t ownId, uint32_t otherUserId) const;

    // ------------------------------------------------------ tile-map entries
    // Empties result, then appends the index (modulo 256) of every valid
    // entry of tile-map contact tileMapContact, from firstEntry on (taken as
    // unsigned: a negative one examines nothing), whose fields equal every
    // filter that is not "any". True when result is not empty.
    bool GetTileMapEntries(TileMapEntryList list, TileMapEntryForm form, const TileMapEntryFilter& filter,
                           int32_t tileMapContact, int32_t firstEntry, std::vector<uint8_t>& result) const;
    // The four forms scripts know, over GetTileMapEntries.
    bool GetTileMapNewEntries_UsingBoundingRectangle(uint8_t id, int32_t cellX, int32_t cellY, int32_t collisionSide,
                                                     int32_t tileMapContact, int32_t firstEntry,
                                                     std::vector<uint8_t>& result) const;
    bool GetTileMapStaticEntries_UsingBoundingRectangle(uint8_t id, int32_t cellX, int32_t cellY,
                                                        int32_t collisionSide, int32_t tileMapContact,
                                                        int32_t firstEntry, std::vector<uint8_t>& result) const;
    bool GetTileMapNewEntries_UsingHotSpot(uint8_t id, int32_t hotSpotIndex, int32_t cellX, int32_t cellY,
                                           int32_t collisionSide, int32_t tileMapContact, int32_t firstEntry,
                                           std::vector<uint8_t>& result) const;
    bool GetTileMapStaticEntries_UsingHotSpot(uint8_t id, int32_t hotSpotIndex, int32_t cellX, int32_t cellY,
                                              int32_t tileMapContact, int32_t firstEntry,
                                              std::vector<uint8_t>& result) const;

private:
    // Whether a valid geometry contact's valid nested records of one kind
    // (the member list with its count) hold that user id.
    template <class Nested>
    bool AnyGeometryContactTouched(std::vector<Nested> Collision2D::DGEO_C::*list,
                                   int32_t Collision2D::DGEO_C::*used, uint32_t userId) const;

    Collision2D::CollisionBuffer* m_buffer = nullptr;
};

}  // namespace Brimwork
