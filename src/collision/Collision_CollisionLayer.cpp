/*
 * Keeps one collision layer: four slot tables that own its dynamic objects, static circles, static
 * segments and tile maps, together with its grid. AddObject takes ownership, places the object in
 * a slot and builds an id from the slot, the kind's base, the layer number and the z value. Static
 * shapes are entered into grid cells once, at add time. Update runs the pass in order: geometry,
 * tile animation, entering dynamic objects into cells, candidate pairs from shared cells,
 * dynamic-against-dynamic tests, per-object static and tile-map tests, then storing the old pose.
 * Save writes all free-slot lists before the tables, because Load needs them to know which slots
 * have no block in the stream.
 */
#include "collision/Collision_CollisionLayer.h"

#include <algorithm>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_Counters.h"
#include "core/Core_File.h"

namespace Collision2D {

// ---------------------------------------------------------------- SlotTable

template <class T>
int32_t SlotTable<T>::NextSlot(bool reuseFree) const {
    // Only reuseFree takes a removed slot back. Otherwise the next never-used slot is count, or 0
    // once count exceeds highestSlot. With count 3 and highestSlot 5 the result is 3; with count 6
    // it is 0, meaning full. Slot 0 is never handed out.
    if (reuseFree && !freeSlots.empty()) return static_cast<int32_t>(freeSlots.front());
    return count <= highestSlot ? count : 0;
}

template <class T>
void SlotTable<T>::Place(int32_t slot, std::unique_ptr<T> object) {
    // A slot taken from the front of the free list is consumed. Any other slot is assumed to be
    // the value NextSlot returned, which is count. Count then rises, and capacity grows whenever
    // count reaches it, which keeps capacity > count and the slot index inside the vector. For
    // example, with capacity 10 and growth 10, filling slot 9 makes count 10 and resizes the table
    // to 20.
    if (!freeSlots.empty() && static_cast<int32_t>(freeSlots.front()) == slot) {
        freeSlots.erase(freeSlots.begin());
    } else {
        ++count;
        if (count >= capacity) capacity += growth;
        if (slots.size() < static_cast<size_t>(capacity)) slots.resize(static_cast<size_t>(capacity));
    }
    slots[static_cast<size_t>(slot)] = std::move(object);
}

template <class T>
bool SlotTable<T>::Remove(int32_t slot) {
    // Remove answers false when Get finds nothing. Count is never lowered, so loops up to count
    // still visit the emptied slot and skip it.
    if (!Get(slot)) return false;
    slots[static_cast<size_t>(slot)].reset();
    // The find check keeps a slot from being listed twice as free.
    if (std::find(freeSlots.begin(), freeSlots.end(), static_cast<uint32_t>(slot)) == freeSlots.end())
        freeSlots.push_back(static_cast<uint32_t>(slot));
    return true;
}

template <class T>
void SlotTable<T>::Reset() {
    slots.clear();
    slots.resize(static_cast<size_t>(initial));
    freeSlots.clear();
    // Count restarts at 1 because slot 0 is never used.
    count = 1;
    capacity = initial;
}

// These explicit instantiations are needed because the template's members are defined only in this
// file.
template class SlotTable<DynamicObject>;
template class SlotTable<StaticCollisionCircle>;
template class SlotTable<StaticCollisionLineSegment>;
template class SlotTable<TileMap>;

// ---------------------------------------------------------------- construction

CollisionLayer::CollisionLayer(LoadForm)
    : dynamicObjects(25, 25, MAX_DYNAMIC_OBJECT_SLOT),
      staticCircles(10, 10, MAX_STATIC_CIRCLE_SLOT),
      staticLineSegments(10, 10, MAX_STATIC_LINE_SEGMENT_SLOT),
      tileMaps(10, 10, MAX_TILE_MAP_SLOT) {}

// The delegated LoadForm constructor neither takes a layer number nor builds a grid. This
// constructor takes the shared counter's value, advances it, and builds a default grid: 640 x 480
// at the origin, 4 rows by 6 columns of 100.
CollisionLayer::CollisionLayer() : CollisionLayer(LoadForm{}) {
    layerNumber = GetCollisionCounters().layerNumber++;
    grid.Build(Math::Vector2D(0.0f, 0.0f), 640, 480, 4, 6, 100);
}

// ---------------------------------------------------------------- objects

uint32_t CollisionLayer::AddObject(MainCollisionObject* object, const Math::Vector2D& position) {
    // The unique_ptr is only made after every check passes. When the result is 0, the object has
    // not been taken.
    if (!object) return 0;
    switch (object->kind) {
        case KIND_DYNAMIC_OBJECT: {
            auto* dynamic = dynamic_cast<DynamicObject*>(object);
            // Only dynamic objects reuse freed slots; the other kinds always take a fresh slot.
            const int32_t slot = dynamicObjects.NextSlot(true);
            if (!dynamic || slot == 0) return 0;
            dynamicObjects.Place(slot, std::unique_ptr<DynamicObject>(dynamic));
            dynamic->slotIndex = slot;
            dynamic->SetPosition(position);
            return MakeCollisionId(static_cast<uint32_t>(slot) + DYNAMIC_OBJECT_BASE, layerNumber, dynamic->zCollision);
        }
        case KIND_STATIC_CIRCLE: {
            auto* circle = dynamic_cast<StaticCollisionCircle*>(object);
            const int32_t slot = staticCircles.NextSlot(false);
            if (!circle || !circle->circle || slot == 0) return 0;
            staticCircles.Place(slot, std::unique_ptr<StaticCollisionCircle>(circle));
            // The grid entry uses the circle's shape as it is; position is not applied to static
            // shapes.
            grid.InsertStaticCircle(*circle->circle, slot);
            return MakeCollisionId(static_cast<uint32_t>(slot) + STATIC_CIRCLE_BASE, layerNumber, circle->zCollision);
        }
        case KIND_STATIC_LINE_SEGMENT: {
            auto* segment = dynamic_cast<StaticCollisionLineSegment*>(object);
            const int32_t slot = staticLineSegments.NextSlot(false);
            if (!segment || !segment->lineSegment || slot == 0) return 0;
            staticLineSegments.Place(slot, std::unique_ptr<StaticCollisionLineSegment>(segment));
            grid.InsertStaticLineSegment(*segment->lineSegment, slot);
            return MakeCollisionId(static_cast<uint32_t>(slot) + STATIC_LINE_SEGMENT_BASE, layerNumber,
                                   segment->zCollision);
        }
        case KIND_TILE_MAP: {
            auto* map = dynamic_cast<TileMap*>(object);
            const int32_t slot = tileMaps.NextSlot(false);
            if (!map || slot == 0) return 0;
            tileMaps.Place(slot, std::unique_ptr<TileMap>(map));
            map->SetPosition(position);
            return MakeCollisionId(static_cast<uint32_t>(slot) + TILE_MAP_BASE, layerNumber, map->zCollision);
        }
        default: return 0;
    }
}

uint32_t CollisionLayer::CloneObject(uint32_t lowPart, const Math::Vector2D& position, Core::Object* owner) {
    CollisionIdTarget target;
    // Only the low 16 bits are used to find the kind and slot. Each case checks for a free slot
    // before calling Clone, so a full table makes no copy.
    if (!ResolveCollisionId(lowPart & 0xFFFFu, target)) return 0;
    switch (target.kind) {
        case KIND_STATIC_CIRCLE: {
            const StaticCollisionCircle* source = staticCircles.Get(target.slot);
            if (!source || staticCircles.NextSlot(false) == 0) return 0;
            return AddObject(source->Clone(), position);
        }
        case KIND_STATIC_LINE_SEGMENT: {
            const StaticCollisionLineSegment* source = staticLineSegments.Get(target.slot);
            if (!source || staticLineSegments.NextSlot(false) == 0) return 0;
            return AddObject(source->Clone(), position);
        }
        case KIND_TILE_MAP: {
            const TileMap* source = tileMaps.Get(target.slot);
            if (!source || tileMaps.NextSlot(false) == 0) return 0;
            TileMap* copy = source->Clone();
            copy->SetOwner(owner);
            return AddObject(copy, position);
        }
        case KIND_DYNAMIC_OBJECT: {
            const DynamicObject* source = dynamicObjects.Get(target.slot);
            if (!source || dynamicObjects.NextSlot(true) == 0) return 0;
            DynamicObject* copy = source->Clone();
            copy->SetOwner(owner);
            return AddObject(copy, position);
        }
        default: return 0;
    }
}

// Grid cells may still list a removed static slot. Tests skip it because Get gives null, and
// static slots are not handed out again before Reset.
void CollisionLayer::RemoveDynamicObject(int32_t slot) { dynamicObjects.Remove(slot); }
void CollisionLayer::RemoveStaticCircle(int32_t slot) { staticCircles.Remove(slot); }
void CollisionLayer::RemoveStaticLineSegment(int32_t slot) { staticLineSegments.Remove(slot); }
void CollisionLayer::RemoveTileMap(int32_t slot) { tileMaps.Remove(slot); }

void CollisionLayer::DeleteStaticCircles() {
    // Each table and its grid lists are emptied together, so no cell names a slot that Reset makes
    // available again.
    staticCircles.Reset();
    grid.ClearStaticCircles();
}

void CollisionLayer::DeleteStaticLineSegments() {
    staticLineSegments.Reset();
    grid.ClearStaticLineSegments();
}

bool CollisionLayer::SetPartition(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t rows,
                                  int32_t columns, int32_t cellSize) {
    if (!grid.Build(origin, width, height, rows, columns, cellSize)) return false;
    // Forces the next pass to clear every cell, because the stored occupied indices were encoded
    // with the old row count.
    occupiedKnown = false;
    return true;
}

// ---------------------------------------------------------------- the pass

void CollisionLayer::Update(float dt) {
    // 1. Geometry of every dynamic object.
    for (int32_t slot = 1; slot < dynamicObjects.count; ++slot)
        if (DynamicObject* object = dynamicObjects.Get(slot)) object->UpdateGeometry();
    // 2. Tile animations.
    for (int32_t slot = 1; slot < tileMaps.count; ++slot)
        if (TileMap* map = tileMaps.Get(slot)) map->Update(dt);
    // 3 and 4. The grid's dynamic lists.
    EnterDynamicObjects();
    // 5. Candidate pairs.
    FindCandidatePairs();
    // 6. Dynamic against dynamic.
    TestDynamicPairs();
    // 7 and 8, object by object: static shapes, then tile maps.
    marksClearedThisPass = false;
    // Objects with no current frame take no part in the static and tile-map tests.
    for (int32_t slot = 1; slot < dynamicObjects.count; ++slot) {
        DynamicObject* object = dynamicObjects.Get(slot);
        if (!object || !object->GetCurrentFrame()) continue;
        TestStaticShapes(*object);
        TestTileMaps(*object);
    }
    // Marks on the last object's shapes stay set. The next pass's first walk clears every mark.
    markedShapes.clear();
    // 9. The new pose becomes the old one.
    for (int32_t slot = 1; slot < dynamicObjects.count; ++slot) {
        DynamicObject* object = dynamicObjects.Get(slot);
        // The old pose is stored only after every test of the pass, so all tests compare the same
        // pair of poses.
        if (object && object->GetCurrentFrame()) object->StoreOldState();
    }
}

void CollisionLayer::EnterDynamicObjects() {
    if (!grid.HasCells()) return;
    const int32_t rows = grid.GetRows();
    // Indices encode column x rows + row, so with 4 rows, index 11 is column 2, row 3. The fast
    // path is valid only while the dimensions match those used to record the indices.
    if (occupiedKnown && occupiedColumns == grid.GetColumns() && occupiedRows == rows) {
        for (int64_t cell : occupiedCells)
            grid.ClearDynamicObjects(static_cast<int32_t>(cell / rows), static_cast<int32_t>(cell % rows));
    } else {
        for (int32_t column = 0; column < grid.GetColumns(); ++column)
            for (int32_t row = 0; row < rows; ++row) grid.ClearDynamicObjects(column, row);
    }
    occupiedCells.clear();
    occupiedKnown = true;
    occupiedColumns = grid.GetColumns();
    occupiedRows = rows;
    for (int32_t slot = 1; slot < dynamicObjects.count; ++slot) {
        DynamicObject* object = dynamicObjects.Get(slot);
        if (!object || !object->GetCurrentFrame()) continue;
        const KivRect& swept = object->sweptBoundingRectangle;
        // Left and bottom give the lowest cell and right and top the highest, since rows grow with
        // y.
        grid.GetCellIndex(swept.left, swept.bottom, object->cellMinColumn, object->cellMinRow);
        grid.GetCellIndex(swept.right, swept.top, object->cellMaxColumn, object->cellMaxRow);
        for (int32_t column = object->cellMinColumn; column <= object->cellMaxColumn; ++column) {
            for (int32_t row = object->cellMinRow; row <= object->cellMaxRow; ++row) {
                CollisionGridCell* cell = grid.GetCell(column, row);
                if (!cell) continue;
                // A cell is recorded only when its list goes from empty to one entry, so each cell
                // appears once per pass.
                if (cell->dynamicObjects.GetCount() == 0)
                    occupiedCells.push_back(static_cast<int64_t>(column) * rows + row);
                cell->dynamicObjects.Append(slot);
            }
        }
    }
    // Column by column, and row by row within a column, as the pairs are
    // searched.
    std::sort(occupiedCells.begin(), occupiedCells.end());
}

void CollisionLayer::FindCandidatePairs() {
    const int32_t rows = grid.GetRows();
    // Pairs are found within each cell separately, so two objects sharing several cells are
    // offered to AddCandidate once per shared cell.
    for (int64_t index : occupiedCells) {
        const CollisionGridCell* cell =
            grid.GetCell(static_cast<int32_t>(index / rows), static_cast<int32_t>(index % rows));
        if (!cell) continue;
        const SlotList& list = cell->dynamicObjects;
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            DynamicObject* a = dynamicObjects.Get(list[i]);
            if (!a) continue;
            for (int32_t j = i + 1; j < list.GetCount(); ++j) {
                DynamicObject* b = dynamicObjects.Get(list[j]);
                // Only a's collision mask is checked against b's z value.
                if (!b || !a->GetCanCollid(b->zCollision) ||
                    !RectanglesOverlap(a->sweptBoundingRectangle, b->sweptBoundingRectangle))
                    continue;
                // The pair is carried by the object that moved (the first
                // when both did), else by one that asks to be tested while
                // idle.
                if (a->interpolation)
                    a->AddCandidate(b->slotIndex);
                else if (b->interpolation)
                    b->AddCandidate(a->slotIndex);
                else if (a->updateOnIdle)
                    a->AddCandidate(b->slotIndex);
                else if (b->updateOnIdle)
                    b->AddCandidate(a->slotIndex);
            }
        }
    }
}

// Each object tests the candidates it carries. Rectangles are used whenever either side is a
// rectangle, geometry only when both sides are geometry, and any other type value tests nothing.
void CollisionLayer::TestDynamicPairs() {
    for (int32_t slot = 1; slot < dynamicObjects.count; ++slot) {
        DynamicObject* object = dynamicObjects.Get(slot);
        if (!object || !object->GetCurrentFrame()) continue;
        for (int32_t i = 0; i < object->GetCandidateCount(); ++i) {
            DynamicObject* other = dynamicObjects.Get(object->GetCandidate(i));
            if (!other) continue;
            uint8_t layer = layerNumber;
            if (object->collisionType == COLLISION_TYPE_RECTANGLE ||
                (object->collisionType == COLLISION_TYPE_GEOMETRY && other->collisionType == COLLISION_TYPE_RECTANGLE))
                object->CheckRectangleCollision(other, layer);
            else if (object->collisionType == COLLISION_TYPE_GEOMETRY)
                object->CheckDynamicCollision(other, layer);
        }
    }
}

// Clears every circle and segment mark, however it was set.
void CollisionLayer::ClearStaticMarks() {
    for (int32_t slot = 1; slot < staticCircles.count; ++slot)
        if (StaticCollisionCircle* circle = staticCircles.Get(slot)) circle->testedMark = 0;
    for (int32_t slot = 1; slot < staticLineSegments.count; ++slot)
        if (StaticCollisionLineSegment* segment = staticLineSegments.Get(slot)) segment->testedMark = 0;
    markedShapes.clear();
}

void CollisionLayer::ClearLastMarks() {
    // Clears only the marks the previous walk recorded in markedShapes.
    for (StaticCollisionShape* shape : markedShapes) shape->testedMark = 0;
    markedShapes.clear();
}

void CollisionLayer::TestStaticShapes(DynamicObject& object) {
    const bool moving = object.interpolation;
    // This returns before any marks are touched, so an object that neither moved nor updates while
    // idle leaves the marks of the walk before it.
    if (!moving && !object.updateOnIdle) return;
    // Every mark goes when an object starts its walk. The first walk of a
    // pass clears them all (they may come from an earlier pass or a saved
    // layer); after it only the shapes the previous walk marked hold one.
    if (marksClearedThisPass) {
        ClearLastMarks();
    } else {
        ClearStaticMarks();
        marksClearedThisPass = true;
    }
    // A rectangle object still marks the shapes in its range but runs no test against them.
    const bool geometry = object.collisionType != COLLISION_TYPE_RECTANGLE;
    uint8_t layer = layerNumber;
    // The range was found in this pass; the clamp only guards the walk.
    const int32_t firstColumn = std::max(object.cellMinColumn, 0);
    const int32_t lastColumn = std::min(object.cellMaxColumn, grid.GetColumns() - 1);
    const int32_t firstRow = std::max(object.cellMinRow, 0);
    const int32_t lastRow = std::min(object.cellMaxRow, grid.GetRows() - 1);
    // Each shape once per object: circles of a cell before its segments. A
    // sweep that cannot reach its shape is not run; only when the walk ends
    // on such shapes does the object take the pose they would leave.
    bool endsOutOfReach = false;
    // The flag ends up reflecting only the last moving-geometry shape considered, because every
    // sweep resets it.
    const auto sweep = [&](auto* shape, auto test) {
        if (object.MayReach(*shape)) {
            (object.*test)(shape, layer);
            endsOutOfReach = false;
        } else {
            endsOutOfReach = true;
        }
    };
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            const CollisionGridCell* cell = grid.GetCell(column, row);
            if (!cell) continue;
            for (int32_t slot : cell->staticCircles) {
                StaticCollisionCircle* circle = staticCircles.Get(slot);
                // The mark keeps a shape listed in several cells from being tested twice by the
                // same object.
                if (!circle || circle->testedMark || !object.GetCanCollid(circle->zCollision)) continue;
                if (geometry) {
                    if (moving)
                        sweep(circle, &DynamicObject::SweepAgainstStaticCircles);
                    else
                        object.CheckStaticCollision(circle, layer);
                }
                circle->testedMark = 1;
                markedShapes.push_back(circle);
            }
            for (int32_t slot : cell->staticLineSegments) {
                StaticCollisionLineSegment* segment = staticLineSegments.Get(slot);
                if (!segment || segment->testedMark || !object.GetCanCollid(segment->zCollision)) continue;
                if (geometry) {
                    if (moving)
                        sweep(segment, &DynamicObject::SweepAgainstStaticSegments);
                    else
                        object.CheckStaticCollision(segment, layer);
                }
                segment->testedMark = 1;
                markedShapes.push_back(segment);
            }
        }
    }
    // Object-scope shapes are not mentioned here.
    if (endsOutOfReach) object.PlaceLastSubStep();
}

void CollisionLayer::TestTileMaps(DynamicObject& object) {
    // Every tile map is checked against every object with a frame, bypassing the grid and without
    // a moving test; a map must pass the z mask and the swept-rectangle overlap.
    for (int32_t slot = 1; slot < tileMaps.count; ++slot) {
        TileMap* map = tileMaps.Get(slot);
        if (map && object.GetCanCollid(map->zCollision) &&
            RectanglesOverlap(object.sweptBoundingRectangle, map->GetCurrentRectangle()))
            map->CheckCollision(&object, layerNumber);
    }
}

// ---------------------------------------------------------------- streams

namespace {

template <class T>
void SaveFreeSlots(Core::File& file, const SlotTable<T>& table) {
    // The stream form is the count, followed by one uint32 for each free slot.
    Core::WriteInt32(file, static_cast<int32_t>(table.freeSlots.size()));
    for (uint32_t slot : table.freeSlots) Core::WriteUInt32(file, slot);
}

template <class T>
void SaveObjects(Core::File& file, const SlotTable<T>& table) {
    Core::WriteInt32(file, table.capacity);
    Core::WriteInt32(file, table.count);
    // Empty slots write nothing. For example, with count 5 and free slot 2, blocks are written for
    // slots 1, 3 and 4. Every slot from 1 to count-1 must be either occupied or free for Load to
    // pair blocks with slots.
    for (int32_t slot = 1; slot < table.count; ++slot)
        if (const T* object = table.Get(slot)) object->Save(file);
}

template <class T>
bool LoadFreeSlots(Core::File& file, std::vector<uint32_t>& out, int32_t maxSlot) {
    int32_t count = 0;
    // The count is bounded by the kind's highest slot.
    if (!Core::ReadCount(file, count, 4, maxSlot)) return false;
    out.resize(static_cast<size_t>(count));
    for (uint32_t& slot : out) Core::ReadUInt32(file, slot);
    return !file.HasFailed();
}

// Reads a table's capacity, count and objects into `table`, which holds the
// free slots read before. The objects come from `make` and read their block.
template <class T, class Make>
bool LoadObjects(Core::File& file, SlotTable<T>& table, int64_t minimumBlockBytes, Make make) {
    int32_t capacity = 0, count = 0;
    Core::ReadInt32(file, capacity);
    Core::ReadInt32(file, count);
    if (file.HasFailed()) return false;
    // A sound table: count - 1 slots within the kind's range, the capacity
    // as the growth rule leaves it, free slots inside the table and listed
    // once, and a block in the stream for every other slot.
    bool sound = count >= 1 && count - 1 <= table.highestSlot && capacity > count && capacity <= count + table.growth;
    std::vector<bool> isFree(sound ? static_cast<size_t>(count) : 0, false);
    for (uint32_t slot : table.freeSlots) {
        if (!sound) break;
        // A free slot must lie in 1..count-1 and be listed only once.
        if (slot < 1 || slot >= static_cast<uint32_t>(count) || isFree[slot]) sound = false;
        else isFree[slot] = true;
    }
    // The number of blocks expected is count - 1 minus the free slots. Enough bytes for all of
    // them are required before anything is allocated.
    const int64_t objects = sound ? static_cast<int64_t>(count) - 1 - static_cast<int64_t>(table.freeSlots.size()) : 0;
    if (!sound || !file.CanRead(objects * minimumBlockBytes)) {
        file.SetFailed();
        return false;
    }
    table.capacity = capacity;
    table.count = count;
    table.slots.clear();
    // Slots are sized to the capacity, the same size Place relies on when it writes into a slot.
    table.slots.resize(static_cast<size_t>(capacity));
    for (int32_t slot = 1; slot < count; ++slot) {
        if (isFree[static_cast<size_t>(slot)]) continue;
        std::unique_ptr<T> object = make();
        object->Load(file);
        if (file.HasFailed()) return false;
        table.slots[static_cast<size_t>(slot)] = std::move(object);
    }
    return true;
}

// These are minimum byte counts for each kind's block, used only by the CanRead check.
constexpr int64_t kMinimumDynamicBlock = DynamicObject::FIXED_BLOCK_BYTES + 5 * 8 + 8;
constexpr int64_t kCircleBlock = 30;
constexpr int64_t kSegmentBlock = 34;
constexpr int64_t kMinimumTileMapBlock = 4 + 4 + 4 + 16 + 8 + 1 + 6 * 4;

}  // namespace

void CollisionLayer::Save(Core::File& file) const {
    // Free lists come first, because Load needs them to know which slots have no object block.
    SaveFreeSlots(file, dynamicObjects);
    SaveFreeSlots(file, staticCircles);
    SaveFreeSlots(file, staticLineSegments);
    SaveFreeSlots(file, tileMaps);
    SaveObjects(file, dynamicObjects);
    SaveObjects(file, staticCircles);
    SaveObjects(file, staticLineSegments);
    SaveObjects(file, tileMaps);
    // The shared layer counter is saved alongside this layer's own number.
    Core::WriteByte(file, GetCollisionCounters().layerNumber);
    Core::WriteByte(file, layerNumber);
    rectangle.Save(file);
    point.Save(file);
    grid.Save(file);
}

void CollisionLayer::Load(Core::File& file) {
    // If any list fails, nothing after it is read.
    if (!LoadFreeSlots<DynamicObject>(file, dynamicObjects.freeSlots, MAX_DYNAMIC_OBJECT_SLOT) ||
        !LoadFreeSlots<StaticCollisionCircle>(file, staticCircles.freeSlots, MAX_STATIC_CIRCLE_SLOT) ||
        !LoadFreeSlots<StaticCollisionLineSegment>(file, staticLineSegments.freeSlots, MAX_STATIC_LINE_SEGMENT_SLOT) ||
        !LoadFreeSlots<TileMap>(file, tileMaps.freeSlots, MAX_TILE_MAP_SLOT))
        return;
    if (!LoadObjects(file, dynamicObjects, kMinimumDynamicBlock, [] { return std::make_unique<DynamicObject>(); }) ||
        !LoadObjects(file, staticCircles, kCircleBlock, [] { return std::make_unique<StaticCollisionCircle>(); }) ||
        !LoadObjects(file, staticLineSegments, kSegmentBlock,
                     [] { return std::make_unique<StaticCollisionLineSegment>(); }) ||
        !LoadObjects(file, tileMaps, kMinimumTileMapBlock, [] { return std::make_unique<TileMap>(); }))
        return;
    // Every object knows its own slot.
    for (int32_t slot = 1; slot < dynamicObjects.count; ++slot)
        if (DynamicObject* object = dynamicObjects.Get(slot)) object->slotIndex = slot;
    // Loading overwrites the shared counter, which changes the numbers that layers created later
    // will take.
    Core::ReadByte(file, GetCollisionCounters().layerNumber);
    Core::ReadByte(file, layerNumber);
    rectangle.Load(file);
    point.Load(file);
    grid.Load(file);
}

}  // namespace Collision2D
