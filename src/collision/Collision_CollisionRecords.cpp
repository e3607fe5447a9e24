/*
 * Saves, loads and grows the contact records that a collision pass writes, and the CollisionBuffer
 * that gathers them in five lists: rectangle, geometry, circle, segment and tile-map contacts.
 * Each pool is a vector paired with a used count and a capacity. AdvancePool steps past the record
 * just filled and grows the vector by the pool's delta when the count reaches the capacity.
 * Records that hold pools, and the buffer, load into a copy and check each count against its cap
 * and against the bytes left in the stream. They assign to *this only when every step succeeded,
 * so a failed stream leaves the target unchanged. Reset clears only the records a pass can have
 * written.
 */
#include "collision/Collision_CollisionRecords.h"

#include "core/Core_File.h"

namespace Collision2D {

namespace {

// Advances a pool's used count; when it reaches the capacity, `delta` default
// records are appended and the capacity grows by delta. The record at the used
// count exists afterwards whatever the counts were.
template <class Record, class Count>
void AdvancePool(std::vector<Record>& records, Count& used, Count& capacity, Count delta) {
    // Example: used 4, capacity 5, delta 5: used becomes 5, which reaches the capacity, so the
    // vector gains 5 records and the capacity becomes 10.
    ++used;
    if (used >= capacity) {
        records.resize(records.size() + static_cast<size_t>(delta));
        capacity += delta;
    }
    // Covers a vector shorter than its capacity count, so the record at the used count can always
    // be indexed.
    if (records.size() <= static_cast<size_t>(used)) records.resize(static_cast<size_t>(used) + 1);
}

// The counts of a pool read from a stream: 0 <= used < capacity <= the cap,
// and the used records' forms within what the stream holds.
bool PoolCountsSound(Core::File& file, int64_t capacity, int64_t used, int64_t recordBytes) {
    // Used must stay below capacity, as AdvancePool leaves it. The stream must hold at least used
    // times the record's minimum form: 3 point contacts need 3 x 124 bytes left.
    if (used < 0 || used >= capacity || capacity > MAX_LOADED_POOL_CAPACITY || !file.CanRead(used * recordBytes)) {
        file.SetFailed();
        return false;
    }
    return true;
}

bool GrowthSound(Core::File& file, int64_t delta) {
    // A delta below 1 would let AdvancePool reach the capacity without growing it.
    if (delta < 1 || delta > MAX_LOADED_POOL_GROWTH) {
        file.SetFailed();
        return false;
    }
    return true;
}

// Minimum bytes of each record form in the stream; used only to check that the counts read fit
// what remains.
constexpr int64_t kBrectBytes = 32;
constexpr int64_t kBaseBytes = 20;
constexpr int64_t kPointContactBytes = 124;
// A geometry record with empty pools: the base fields plus its five 32-bit fields (two capacities,
// two counts, the delta).
constexpr int64_t kDgeoMinimumBytes = kBaseBytes + 5 * 4;
constexpr int64_t kTmapMinimumBytes = kBaseBytes + 5 * 4;
constexpr int64_t kTmapDataBytes = 37;
// One byte of id plus four 32-bit fields.
constexpr int64_t kTmapDataBaseBytes = 17;

// Appends `capacity` fresh records behind those held and loads the first
// `used` of the new ones' places counted from 0.
template <class Record>
void LoadPoolRecords(Core::File& file, std::vector<Record>& records, int64_t capacity, int64_t used) {
    records.resize(records.size() + static_cast<size_t>(capacity));
    // Stops at the first failure, so a damaged record leaves the rest unread.
    for (int64_t i = 0; i < used && !file.HasFailed(); ++i) records[static_cast<size_t>(i)].Load(file);
}

}  // namespace

// ---------------------------------------------------------------- BRECT_C

void BRECT_C::Save(Core::File& file) const {
    Core::WriteInt32(file, id);
    rectangleIntersection.Save(file);
    contactPosition.Save(file);
    Core::WriteFloat(file, contactOrientation);
}

void BRECT_C::Load(Core::File& file) {
    // The owner is not in the stream; a loaded record names no object until one is set.
    owner = nullptr;
    Core::ReadInt32(file, id);
    rectangleIntersection.Load(file);
    contactPosition.Load(file);
    Core::ReadFloat(file, contactOrientation);
}

// ---------------------------------------------------------------- COLLISION_C

void COLLISION_C::Save(Core::File& file) const {
    Core::WriteInt32(file, id);
    contactPosition.Save(file);
    Core::WriteFloat(file, contactOrientation);
    Core::WriteFloat(file, penetrationDistance);
}

void COLLISION_C::Load(Core::File& file) {
    owner = nullptr;
    Core::ReadInt32(file, id);
    contactPosition.Load(file);
    Core::ReadFloat(file, contactOrientation);
    Core::ReadFloat(file, penetrationDistance);
}

void PointContact::Save(Core::File& file) const {
    COLLISION_C::Save(file);
    // All four point slots are written whatever the count says, so the form's size is fixed.
    for (int k = 0; k < 4; ++k) {
        contactPoint[k].Save(file);
        normal[k].Save(file);
        Core::WriteInt32(file, myCircleUserId[k]);
        Core::WriteInt32(file, myLineSegmentUserId[k]);
    }
    Core::WriteInt32(file, numberOfIntersectedPoints);
    Core::WriteUInt32(file, userId);
}

void PointContact::Load(Core::File& file) {
    COLLISION_C::Load(file);
    for (int k = 0; k < 4; ++k) {
        contactPoint[k].Load(file);
        normal[k].Load(file);
        Core::ReadInt32(file, myCircleUserId[k]);
        Core::ReadInt32(file, myLineSegmentUserId[k]);
    }
    Core::ReadInt32(file, numberOfIntersectedPoints);
    Core::ReadUInt32(file, userId);
    // Readers index the points by this count.
    if (numberOfIntersectedPoints < 0 || numberOfIntersectedPoints > 4) file.SetFailed();
}

void PointContact::ClearPoints() {
    // Only the ids and the count are reset; the points and normals keep their old values.
    for (int k = 0; k < 4; ++k) myCircleUserId[k] = myLineSegmentUserId[k] = FREE_USER_ID;
    numberOfIntersectedPoints = 0;
}

// ---------------------------------------------------------------- DGEO_C

DGEO_C::DGEO_C() : lineSegments(5), circles(5) {}

void DGEO_C::Save(Core::File& file) const {
    COLLISION_C::Save(file);
    Core::WriteInt32(file, buffer_LineSegments);
    Core::WriteInt32(file, currentLineSegmentsNumber);
    // Only the used records are written, but the capacity goes first so Load can rebuild a pool of
    // the same size.
    for (int32_t i = 0; i < currentLineSegmentsNumber; ++i) lineSegments[static_cast<size_t>(i)].Save(file);
    Core::WriteInt32(file, buffer_Circles);
    Core::WriteInt32(file, currentCirclesNumber);
    for (int32_t i = 0; i < currentCirclesNumber; ++i) circles[static_cast<size_t>(i)].Save(file);
    Core::WriteInt32(file, deltaBuffer);
}

void DGEO_C::Load(Core::File& file) {
    // Reads into a copy so a failure at any step leaves this record as it was.
    DGEO_C loaded(*this);
    loaded.COLLISION_C::Load(file);
    Core::ReadInt32(file, loaded.buffer_LineSegments);
    Core::ReadInt32(file, loaded.currentLineSegmentsNumber);
    if (file.HasFailed() ||
        !PoolCountsSound(file, loaded.buffer_LineSegments, loaded.currentLineSegmentsNumber, kPointContactBytes))
        return;
    LoadPoolRecords(file, loaded.lineSegments, loaded.buffer_LineSegments, loaded.currentLineSegmentsNumber);
    Core::ReadInt32(file, loaded.buffer_Circles);
    Core::ReadInt32(file, loaded.currentCirclesNumber);
    if (file.HasFailed() || !PoolCountsSound(file, loaded.buffer_Circles, loaded.currentCirclesNumber, kPointContactBytes))
        return;
    LoadPoolRecords(file, loaded.circles, loaded.buffer_Circles, loaded.currentCirclesNumber);
    Core::ReadInt32(file, loaded.deltaBuffer);
    // The delta follows both pools in the stream, so it is checked last.
    if (file.HasFailed() || !GrowthSound(file, loaded.deltaBuffer)) return;
    *this = std::move(loaded);
}

void DGEO_C::NextSegmentContact() { AdvancePool(lineSegments, currentLineSegmentsNumber, buffer_LineSegments, deltaBuffer); }
void DGEO_C::NextCircleContact() { AdvancePool(circles, currentCirclesNumber, buffer_Circles, deltaBuffer); }

// ---------------------------------------------------------------- tile-map records

void TMAP_DATA_BASE::Save(Core::File& file) const {
    Core::WriteByte(file, id);
    Core::WriteInt32(file, cellX);
    Core::WriteInt32(file, cellY);
    Core::WriteInt32(file, collisionSide);
    Core::WriteInt32(file, hotSpotIndex);
}

void TMAP_DATA_BASE::Load(Core::File& file) {
    Core::ReadByte(file, id);
    Core::ReadInt32(file, cellX);
    Core::ReadInt32(file, cellY);
    Core::ReadInt32(file, collisionSide);
    Core::ReadInt32(file, hotSpotIndex);
}

void TMAP_DATA::Save(Core::File& file) const {
    TMAP_DATA_BASE::Save(file);
    position.Save(file);
    normal.Save(file);
    Core::WriteFloat(file, zAngle);
}

void TMAP_DATA::Load(Core::File& file) {
    TMAP_DATA_BASE::Load(file);
    position.Load(file);
    normal.Load(file);
    Core::ReadFloat(file, zAngle);
}

TMAP_C::TMAP_C() : newEntries(20), staticEntries(20) {}

void TMAP_C::Save(Core::File& file) const {
    COLLISION_C::Save(file);
    Core::WriteUInt32(file, deltaBuffer);
    Core::WriteUInt32(file, currentNewIdsNumber);
    Core::WriteUInt32(file, currentStaticIdsNumber);
    Core::WriteUInt32(file, buffer_NewIds);
    Core::WriteUInt32(file, buffer_StaticIds);
    for (uint32_t i = 0; i < currentNewIdsNumber; ++i) newEntries[i].Save(file);
    for (uint32_t i = 0; i < currentStaticIdsNumber; ++i) staticEntries[i].Save(file);
}

void TMAP_C::Load(Core::File& file) {
    TMAP_C loaded(*this);
    loaded.COLLISION_C::Load(file);
    Core::ReadUInt32(file, loaded.deltaBuffer);
    Core::ReadUInt32(file, loaded.currentNewIdsNumber);
    Core::ReadUInt32(file, loaded.currentStaticIdsNumber);
    Core::ReadUInt32(file, loaded.buffer_NewIds);
    Core::ReadUInt32(file, loaded.buffer_StaticIds);
    // The five header fields come before any entry, so all of them are checked before any entry is
    // read.
    if (file.HasFailed() || !GrowthSound(file, loaded.deltaBuffer) ||
        !PoolCountsSound(file, loaded.buffer_NewIds, loaded.currentNewIdsNumber, kTmapDataBytes) ||
        !PoolCountsSound(file, loaded.buffer_StaticIds, loaded.currentStaticIdsNumber, kTmapDataBaseBytes))
        return;
    LoadPoolRecords(file, loaded.newEntries, loaded.buffer_NewIds, loaded.currentNewIdsNumber);
    LoadPoolRecords(file, loaded.staticEntries, loaded.buffer_StaticIds, loaded.currentStaticIdsNumber);
    if (file.HasFailed()) return;
    *this = std::move(loaded);
}

void TMAP_C::NextNewEntry() { AdvancePool(newEntries, currentNewIdsNumber, buffer_NewIds, deltaBuffer); }

void TMAP_C::AddNewEntry(const TMAP_DATA& entry) {
    NextNewEntry();
    // NextNewEntry has already advanced the count, so the entry lands in the record that was
    // current before the call: from used 0 it goes to index 0 and used becomes 1.
    newEntries[currentNewIdsNumber - 1] = entry;
}

void TMAP_C::NextStaticEntry() { AdvancePool(staticEntries, currentStaticIdsNumber, buffer_StaticIds, deltaBuffer); }

void TMAP_C::AddStaticEntry(uint8_t id, int32_t cellX, int32_t cellY, int32_t collisionSide, int32_t hotSpotIndex) {
    NextStaticEntry();
    // Same order as AddNewEntry: advance first, then fill the record just passed.
    TMAP_DATA_BASE& entry = staticEntries[currentStaticIdsNumber - 1];
    entry.id = id;
    entry.cellX = cellX;
    entry.cellY = cellY;
    entry.collisionSide = collisionSide;
    entry.hotSpotIndex = hotSpotIndex;
}

// ---------------------------------------------------------------- CollisionBuffer

namespace {

template <class Record>
void InitialiseList(RecordList<Record>& list, int32_t capacity) {
    // The vector length and the capacity start equal, with nothing used.
    list.records.resize(static_cast<size_t>(capacity));
    list.capacity = capacity;
    list.used = 0;
}

template <class Record>
void SaveList(Core::File& file, const RecordList<Record>& list) {
    // Capacity first, then used, then only the used records; LoadList reads them in this order.
    Core::WriteInt32(file, list.capacity);
    Core::WriteInt32(file, list.used);
    for (int32_t i = 0; i < list.used; ++i) list[i].Save(file);
}

// Empties the list, appends capacity fresh records and loads the used ones.
template <class Record>
bool LoadList(Core::File& file, RecordList<Record>& list, int64_t recordBytes) {
    // Read into locals so the list stays untouched until the counts pass.
    int32_t capacity = 0, used = 0;
    Core::ReadInt32(file, capacity);
    Core::ReadInt32(file, used);
    if (file.HasFailed() || !PoolCountsSound(file, capacity, used, recordBytes)) return false;
    // Cleared first because LoadPoolRecords appends behind what is held. An empty vector makes it
    // exactly capacity long, so indices 0 to used - 1 are the loaded records.
    list.records.clear();
    LoadPoolRecords(file, list.records, capacity, used);
    list.capacity = capacity;
    list.used = used;
    return !file.HasFailed();
}

template <class Record>
int32_t HeldWithin(const RecordList<Record>& list, int32_t count) {
    // Caps the loops at the vector's length so they never index past it.
    const int32_t held = static_cast<int32_t>(list.records.size());
    return count < held ? count : held;
}

// The records a pass can have written: tests fill only the record at the
// used count and then advance it, and a loaded list starts from fresh
// records, so every record past the used one is still as the last reset
// left it.
template <class Record>
int32_t Touched(const RecordList<Record>& list) {
    // Example: used 2, capacity 5 gives 3, since record 2 may be partly written; a used count at
    // the capacity gives the capacity.
    return HeldWithin(list, list.used < list.capacity ? list.used + 1 : list.capacity);
}

}  // namespace

CollisionBuffer::CollisionBuffer() {
    // Starting capacities: 5 for each shape list, 20 for tile-map contacts.
    InitialiseList(rectangleContacts, 5);
    InitialiseList(geometryContacts, 5);
    InitialiseList(circleContacts, 5);
    InitialiseList(segmentContacts, 5);
    InitialiseList(tileMapContacts, 20);
}

void CollisionBuffer::NextRectangleContact() {
    AdvancePool(rectangleContacts.records, rectangleContacts.used, rectangleContacts.capacity, deltaBuffer);
}
void CollisionBuffer::NextGeometryContact() {
    AdvancePool(geometryContacts.records, geometryContacts.used, geometryContacts.capacity, deltaBuffer);
}
void CollisionBuffer::NextCircleContact() {
    AdvancePool(circleContacts.records, circleContacts.used, circleContacts.capacity, deltaBuffer);
}
void CollisionBuffer::NextSegmentContact() {
    AdvancePool(segmentContacts.records, segmentContacts.used, segmentContacts.capacity, deltaBuffer);
}
void CollisionBuffer::NextTileMapContact() {
    AdvancePool(tileMapContacts.records, tileMapContacts.used, tileMapContacts.capacity, deltaBuffer);
}

void CollisionBuffer::Reset() {
    // Rectangle records keep no nested counts, so resetting the used count is enough.
    rectangleContacts.used = 0;

    // Only entry 0 of the nested records' own-shape ids: the pair tests of two
    // dynamic objects write one own shape per record.
    for (int32_t i = 0, n = Touched(geometryContacts); i < n; ++i) {
        DGEO_C& record = geometryContacts[i];
        const auto clearFirst = [](PointContact& contact) {
            contact.myLineSegmentUserId[0] = FREE_USER_ID;
            contact.myCircleUserId[0] = FREE_USER_ID;
        };
        // Each loop is bounded both by the pool's capacity and by its vector's length.
        for (int32_t k = 0; k < record.buffer_Circles && k < static_cast<int32_t>(record.circles.size()); ++k)
            clearFirst(record.circles[static_cast<size_t>(k)]);
        for (int32_t k = 0; k < record.buffer_LineSegments && k < static_cast<int32_t>(record.lineSegments.size()); ++k)
            clearFirst(record.lineSegments[static_cast<size_t>(k)]);
        // The counts go to 0 but the capacities stay, so pools keep the size they have grown to.
        record.currentCirclesNumber = 0;
        record.currentLineSegmentsNumber = 0;
    }
    geometryContacts.used = 0;

    for (int32_t i = 0, n = Touched(circleContacts); i < n; ++i) circleContacts[i].ClearPoints();
    circleContacts.used = 0;
    for (int32_t i = 0, n = Touched(segmentContacts); i < n; ++i) segmentContacts[i].ClearPoints();
    segmentContacts.used = 0;

    for (int32_t i = 0, n = Touched(tileMapContacts); i < n; ++i) {
        // Tile-map entries are overwritten when added, so only their counts need resetting.
        tileMapContacts[i].currentNewIdsNumber = 0;
        tileMapContacts[i].currentStaticIdsNumber = 0;
    }
    tileMapContacts.used = 0;
}

bool CollisionBuffer::HasResults() const {
    // True when any of the five lists has at least one used record.
    return rectangleContacts.used > 0 || geometryContacts.used > 0 || circleContacts.used > 0 ||
           segmentContacts.used > 0 || tileMapContacts.used > 0;
}

void CollisionBuffer::Save(Core::File& file) const {
    SaveList(file, rectangleContacts);
    SaveList(file, geometryContacts);
    SaveList(file, circleContacts);
    SaveList(file, segmentContacts);
    SaveList(file, tileMapContacts);
    // The delta and spare count follow the five lists; Load reads the same order.
    Core::WriteInt32(file, deltaBuffer);
    Core::WriteInt32(file, spareCount);
}

void CollisionBuffer::Load(Core::File& file) {
    // A fresh buffer takes the loaded lists; this one is replaced only if every list and the delta
    // pass.
    CollisionBuffer loaded;
    if (!LoadList(file, loaded.rectangleContacts, kBrectBytes) ||
        !LoadList(file, loaded.geometryContacts, kDgeoMinimumBytes) ||
        !LoadList(file, loaded.circleContacts, kPointContactBytes) ||
        !LoadList(file, loaded.segmentContacts, kPointContactBytes) ||
        !LoadList(file, loaded.tileMapContacts, kTmapMinimumBytes))
        return;
    Core::ReadInt32(file, loaded.deltaBuffer);
    Core::ReadInt32(file, loaded.spareCount);
    if (file.HasFailed() || !GrowthSound(file, loaded.deltaBuffer)) return;
    *this = std::move(loaded);
}

}  // namespace Collision2D
