#pragma once
// What a dynamic object touched in the last collision pass: one result record
// per contact, kept in the object's CollisionBuffer until the next pass resets
// it. Every list is a pool of pre-built records with a used count: a test
// fills the record at the used count and then advances the count, a full pool
// grows by a fixed step, and nothing is freed before the object goes, so a
// pass allocates only when a pool overflows.

#include <cstdint>
#include <vector>

#include "collision/Collision_KivRect.h"
#include "math/Math_Vector2D.h"

struct lua_State;

namespace Core {
class File;
class Object;
}  // namespace Core

namespace Collision2D {

// Marks a free entry of the per-point user-id arrays.
constexpr int32_t FREE_USER_ID = 192038273;

// The largest pool capacity and growth step that a stream may ask for: a
// capacity reserves records that the stream does not carry.
constexpr int32_t MAX_LOADED_POOL_CAPACITY = 1024;
constexpr int32_t MAX_LOADED_POOL_GROWTH = 1024;

// Contact of two bounding rectangles (collision type 0).
class BRECT_C {
public:
    Core::Object* owner = nullptr;  // game object of the other object; not saved
    int32_t id = 0;                 // collision id of the other object
    KivRect rectangleIntersection;
    Math::Vector2D contactPosition;
    float contactOrientation = 0.0f;

    // id, rectangle, position, orientation: 32 bytes.
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

// The common part of the other records.
class COLLISION_C {
public:
    COLLISION_C() = default;
    COLLISION_C(const COLLISION_C&) = default;
    COLLISION_C& operator=(const COLLISION_C&) = default;
    virtual ~COLLISION_C() = default;

    // id, position, orientation, penetration: 20 bytes.
    virtual void Save(Core::File& file) const;
    // Reads the same form; the owner becomes null.
    virtual void Load(Core::File& file);

    int32_t id = 0;
    Math::Vector2D contactPosition;
    float contactOrientation = 0.0f;
    float penetrationDistance = 0.0f;
    Core::Object* owner = nullptr;
};

// The fields and stream form that contacts with a circle and with a line
// segment share.
class PointContact : public COLLISION_C {
public:
    // The base, then per point k: contactPoint, normal, myCircleUserId,
    // myLineSegmentUserId; then numberOfIntersectedPoints and userId: 124 bytes.
    void Save(Core::File& file) const override;
    void Load(Core::File& file) override;

    // All four entries of both own-shape id arrays free, no points.
    void ClearPoints();

    Math::Vector2D contactPoint[4];
    Math::Vector2D normal[4];
    int32_t numberOfIntersectedPoints = 0;
    uint32_t userId = 0;
    int32_t myCircleUserId[4] = {FREE_USER_ID, FREE_USER_ID, FREE_USER_ID, FREE_USER_ID};
    int32_t myLineSegmentUserId[4] = {FREE_USER_ID, FREE_USER_ID, FREE_USER_ID, FREE_USER_ID};
};

// Contact with a circle.
class CIR_C final : public PointContact {};
// Contact with a line segment.
class LNS_C final : public PointContact {};

// Geometry contact with another dynamic object (collision type 1).
class DGEO_C : public COLLISION_C {
public:
    DGEO_C();

    // base; buffer_LineSegments, currentLineSegmentsNumber, the used LNS_C
    // forms; the same for circles; deltaBuffer.
    void Save(Core::File& file) const override;
    // Appends buffer_* default records behind those held and loads the stored
    // ones into places 0 upward. A form whose counts are not 0 <= used <
    // capacity <= MAX_LOADED_POOL_CAPACITY, or whose step is not 1 to
    // MAX_LOADED_POOL_GROWTH, fails the stream and leaves the record as it was.
    void Load(Core::File& file) override;

    // Advance the used count of a pool, growing it by deltaBuffer when full.
    void NextSegmentContact();
    void NextCircleContact();
    LNS_C& CurrentSegmentContact() { return lineSegments[static_cast<size_t>(currentLineSegmentsNumber)]; }
    CIR_C& CurrentCircleContact() { return circles[static_cast<size_t>(currentCirclesNumber)]; }

    std::vector<LNS_C> lineSegments;
    std::vector<CIR_C> circles;
    int32_t currentLineSegmentsNumber = 0;
    int32_t currentCirclesNumber = 0;
    int32_t deltaBuffer = 5;
    int32_t buffer_LineSegments = 5;
    int32_t buffer_Circles = 5;
};

// One tile touched, with the tile's id byte.
class TMAP_DATA_BASE {
public:
    uint8_t id = 0;
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t collisionSide = 0;
    int32_t hotSpotIndex = 0;

    // 17 bytes.
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

class TMAP_DATA : public TMAP_DATA_BASE {
public:
    Math::Vector2D position;
    Math::Vector2D normal;
    float zAngle = 0.0f;

    // The base form, then position, normal, zAngle: 37 bytes.
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

// Contact with a tile map.
class TMAP_C : public COLLISION_C {
public:
    TMAP_C();

    void Save(Core::File& file) const override;
    // As DGEO_C::Load, for the two entry pools.
    void Load(Core::File& file) override;

    void NextNewEntry();
    // Advances first, then fills the last used place.
    void AddNewEntry(const TMAP_DATA& entry);
    void NextStaticEntry();
    void AddStaticEntry(uint8_t id, int32_t cellX, int32_t cellY, int32_t collisionSide, int32_t hotSpotIndex);

    uint32_t deltaBuffer = 5;
    uint32_t currentNewIdsNumber = 0;
    uint32_t currentStaticIdsNumber = 0;
    uint32_t buffer_NewIds = 20;
    uint32_t buffer_StaticIds = 20;
    std::vector<TMAP_DATA> newEntries;
    std::vector<TMAP_DATA_BASE> staticEntries;
};

// One list of a collision buffer: the records held, how many the list counts
// as its capacity, and how many this pass filled. The record at the used
// count is the next to fill.
template <class Record>
struct RecordList {
    std::vector<Record> records;
    int32_t capacity = 0;
    int32_t used = 0;

    Record& Current() { return records[static_cast<size_t>(used)]; }
    const Record& operator[](int32_t index) const { return records[static_cast<size_t>(index)]; }
    Record& operator[](int32_t index) { return records[static_cast<size_t>(index)]; }
};

// The results of one dynamic object.
class CollisionBuffer {
public:
    CollisionBuffer();
    CollisionBuffer(const CollisionBuffer&) = default;
    // Deep copies of every record, pools included.
    CollisionBuffer& operator=(const CollisionBuffer&) = default;

    void NextRectangleContact();
    void NextGeometryContact();
    void NextCircleContact();
    void NextSegmentContact();
    void NextTileMapContact();

    // Sets the used counts back to 0 and frees the user-id entries the tests
    // test, keeping every record.
    void Reset();

    // Whether any list holds a result of the last pass.
    bool HasResults() const;

    // For each list in order (rectangle, geometry, circle, segment, tile
    // map): capacity, used count, the used records; then deltaBuffer and the
    // spare count.
    void Save(Core::File& file) const;
    // Reads that form; counts outside 0 <= used < capacity <=
    // MAX_LOADED_POOL_CAPACITY, a step outside 1..MAX_LOADED_POOL_GROWTH or a
    // damaged record fail the stream and leave the buffer as it was.
    void Load(Core::File& file);

    RecordList<BRECT_C> rectangleContacts;
    RecordList<DGEO_C> geometryContacts;
    RecordList<CIR_C> circleContacts;
    RecordList<LNS_C> segmentContacts;
    RecordList<TMAP_C> tileMapContacts;
    int32_t deltaBuffer = 5;
    int32_t spareCount = 20;  // copied, saved and loaded; nothing reads it
};

// Script tables of the records, built by the script's "Create…" constructors.
// Each leaves the table on the stack and returns its index; a null record
// pushes nothing and gives -1, and a constructor that returns no table leaves
// nil in its place.
int32_t PushBRECT_C(lua_State* state, const BRECT_C* record);
int32_t PushCIR_C(lua_State* state, const CIR_C* record);
int32_t PushLNS_C(lua_State* state, const LNS_C* record);
int32_t PushDGEO_C(lua_State* state, const DGEO_C* record);
int32_t PushTMAP_C(lua_State* state, const TMAP_C* record);
int32_t PushTMAP_DATA(lua_State* state, const TMAP_DATA* entry);
int32_t PushTMAP_DATA_BASE(lua_State* state, const TMAP_DATA_BASE* entry);

}  // namespace Collision2D
