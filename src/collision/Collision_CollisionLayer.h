#pragma once
// The collision world of one level layer: it owns every collision object of
// the layer in four slot tables (dynamic objects, static circles, static line
// segments, tile maps), keeps a uniform grid over the layer, and runs the
// per-frame pass that fills each dynamic object's collision buffer. Objects
// of different layers never meet.

#include <cstdint>
#include <memory>
#include <vector>

#include "collision/Collision_CollisionGrid.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_KivRect.h"
#include "collision/Collision_Shapes.h"
#include "collision/Collision_TileMap.h"
#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

struct lua_State;
class LuaScript;

namespace Core {
class File;
}

namespace Collision2D {

// One kind's slot table. Slot 0 is never used; `count` is the next slot to
// append (it never decreases); the capacity is the table's length and grows
// by `growth` when the count reaches it; emptied slots listed in `freeSlots`.
template <class T>
class SlotTable {
public:
    SlotTable(int32_t initialCapacity, int32_t growthStep, int32_t maxSlot)
        : initial(initialCapacity), growth(growthStep), highestSlot(maxSlot) {
        Reset();
    }

    // The object in the slot, or null for slot 0, an empty slot or one
    // beyond the count.
    T* Get(int32_t slot) const {
        if (slot < 1 || slot >= count || static_cast<size_t>(slot) >= slots.size()) return nullptr;
        return slots[static_cast<size_t>(slot)].get();
    }
    // The slot a new object would take: the oldest free slot when reuse is
    // asked for, else the count; 0 when the kind's range is full.
    int32_t NextSlot(bool reuseFree) const;
    // Stores the object in the slot NextSlot gave.
    void Place(int32_t slot, std::unique_ptr<T> object);
    // Destroys the object, empties the slot and lists it as free once; an
    // empty slot changes nothing. False when nothing was removed.
    bool Remove(int32_t slot);
    // An empty table of the initial capacity, count 1, no free slots.
    void Reset();

    std::vector<std::unique_ptr<T>> slots;
    std::vector<uint32_t> freeSlots;  // oldest first
    int32_t count = 1;
    int32_t capacity = 0;
    int32_t initial;
    int32_t growth;
    int32_t highestSlot;
};

class CollisionLayer : public Core::Base {
public:
    // A new layer: tables of 25, 10, 10 and 10 slots, its number from the
    // process-wide counter, and a 640 x 480 grid of 6 x 4 cells of 100.
    CollisionLayer();
    // The form the engine's loader fills with Load: no number taken, no grid.
    struct LoadForm {};
    explicit CollisionLayer(LoadForm);
    CollisionLayer(const CollisionLayer&) = delete;
    CollisionLayer& operator=(const CollisionLayer&) = delete;
    virtual ~CollisionLayer() = default;

    virtual LuaScript* GetScriptEngine() { return nullptr; }
    virtual int32_t PushToLua(lua_State* state);

    uint8_t GetLayerNumber() const { return layerNumber; }

    // Takes the object by its kind (0, 2, 3 or 6) and returns its id; 0, with
    // the object not taken, for any other kind, a class that does not match
    // the kind, a static shape without its shape, or a full kind range.
    uint32_t AddObject(MainCollisionObject* object, const Math::Vector2D& position);
    // Copies the object of the id's low part into a new slot; 0 when it names
    // nothing or the kind's range is full.
    uint32_t CloneObject(uint32_t lowPart, const Math::Vector2D& position, Core::Object* owner);

    void RemoveDynamicObject(int32_t slot);
    // Static shapes and tile maps: the slot is emptied and listed as free (it
    // is not reused: its number stays in the grid cells).
    void RemoveStaticCircle(int32_t slot);
    void RemoveStaticLineSegment(int32_t slot);
    void RemoveTileMap(int32_t slot);
    // Every static circle (line segment) goes, with its grid entries; the
    // table is empty again, count 1.
    void DeleteStaticCircles();
    void DeleteStaticLineSegments();

    // Rebuilds the grid with empty cells; false (grid unchanged) for sizes it
    // refuses.
    bool SetPartition(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t rows, int32_t columns,
                      int32_t cellSize);

    // One collision pass.
    void Update(float dt);

    DynamicObject* GetDynamicObject(int32_t slot) const { return dynamicObjects.Get(slot); }
    StaticCollisionCircle* GetStaticCircle(int32_t slot) const { return staticCircles.Get(slot); }
    StaticCollisionLineSegment* GetStaticLineSegment(int32_t slot) const { return staticLineSegments.Get(slot); }
    TileMap* GetTileMap(int32_t slot) const { return tileMaps.Get(slot); }
    CollisionGrid& GetGrid() { return grid; }
    const CollisionGrid& GetGrid() const { return grid; }

    // The layer block.
    void Save(Core::File& file) const;
    // Reads the block into a layer in load form. Free slots outside the
    // table or listed twice, counts or capacities outside their ranges or
    // beyond the stream, or a damaged object or grid fail the stream.
    void Load(Core::File& file);

    // Script tables of the static shapes, in slot order, empty slots skipped.
    int32_t PushStaticLineSegments(lua_State* state) const;
    int32_t PushStaticCircles(lua_State* state) const;

    // Script bindings.
    int GetLineSegments(lua_State* state);
    int GetCircles(lua_State* state);
    int GetLineSegmentsNumber(lua_State* state);
    int GetCirclesNumber(lua_State* state);

    SlotTable<DynamicObject> dynamicObjects;
    SlotTable<StaticCollisionCircle> staticCircles;
    SlotTable<StaticCollisionLineSegment> staticLineSegments;
    SlotTable<TileMap> tileMaps;
    uint8_t layerNumber = 0;
    KivRect rectangle;     // kept and saved; nothing reads it
    Math::Vector2D point;  // kept and saved; nothing reads it
    CollisionGrid grid;

private:
    // Steps of the pass.
    void EnterDynamicObjects();
    void FindCandidatePairs();
    void TestDynamicPairs();
    void TestStaticShapes(DynamicObject& object);
    void TestTileMaps(DynamicObject& object);
    // Every static shape's mark, at the first walk of a pass; then, object
    // by object, only the marks the previous object set (the shapes it
    // walked), which leaves the same marks at a fraction of the cost. A pass
    // in which no object walks keeps the marks as they were.
    void ClearStaticMarks();
    void ClearLastMarks();

    // The shapes marked by the object being walked; empty between passes.
    std::vector<StaticCollisionShape*> markedShapes;
    bool marksClearedThisPass = false;
    // The cells whose dynamic lists the last pass filled, as column x rows +
    // row, so a pass clears and searches only those. Until a pass has filled
    // them on this grid (its size recorded beside them) every cell is cleared.
    std::vector<int64_t> occupiedCells;
    bool occupiedKnown = false;
    int32_t occupiedColumns = 0, occupiedRows = 0;
};

}  // namespace Collision2D
