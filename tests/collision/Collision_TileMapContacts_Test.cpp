// Tile maps in the layer pass: the rectangle and hot-spot tests with the
// entries they record, and the cell queries. Every map here lies at (0, 0)
// with cells of 32, so column c spans x from 32c to 32(c + 1).

#include <sstream>

#include "TileMapTestSupport.h"

using namespace CollisionTest;

namespace {

class TileMapContacts : public CollisionFixture {
protected:
    void SetUp() override {
        CollisionFixture::SetUp();
        engine.AddLayer();
        map = NewGridMap(10, 8, 32);
        tile = AddTile(*map, 40, 5);
        mapId = engine.AddObject(map, 0, Vector2D(0, 0));
    }

    // An object of the actor placed at `from`, turned by fromAngle, that
    // then moves to `to` and turns to toAngle; one pass runs.
    DynamicObject* Move(CollisionActor* actor, Vector2D from, Vector2D to, bool rectangleTest = true,
                        float fromAngle = 0.0f, float toAngle = 0.0f) {
        DynamicObject* object = NewDynamic(actor);
        object->SetCanCollid(0u, true);
        object->SetBoundingRectangleCheckingTileMap(rectangleTest);
        engine.AddObject(object, 0, from);
        object->SetOrientation(fromAngle);
        object->ResetOldState();
        object->SetPosition(to);
        object->SetOrientation(toAngle);
        engine.Update(0.016f);
        return object;
    }

    void Use(std::initializer_list<std::pair<int32_t, int32_t>> cellsToUse) {
        for (const auto& [column, row] : cellsToUse) Place(*map, column, row, tile);
    }

    static const TMAP_C& Record(DynamicObject* object) {
        return object->GetCollisionBuffer().tileMapContacts.records[0];
    }
    // "column,row:side@index" for each static entry.
    static std::string Statics(const TMAP_C& record) {
        std::ostringstream out;
        for (uint32_t i = 0; i < record.currentStaticIdsNumber; ++i) {
            const TMAP_DATA_BASE& e = record.staticEntries[i];
            out << (i ? " " : "") << e.cellX << "," << e.cellY << ":" << e.collisionSide << "@" << e.hotSpotIndex;
        }
        return out.str();
    }
    // "column,row:side n(x,y) p(x,y)" for each new entry.
    static std::string News(const TMAP_C& record) {
        std::ostringstream out;
        for (uint32_t i = 0; i < record.currentNewIdsNumber; ++i) {
            const TMAP_DATA& e = record.newEntries[i];
            out << (i ? " " : "") << e.cellX << "," << e.cellY << ":" << e.collisionSide << " n(" << e.normal.x
                << "," << e.normal.y << ") p(" << e.position.x << "," << e.position.y << ")";
        }
        return out.str();
    }

    TileMap* map = nullptr;
    int32_t tile = 0;
    uint32_t mapId = 0;
    // A 20 x 20 rectangle about the object's position.
    ActorPointer box = MakeActorWith(KivRect(10, -10, 10, -10));
};

TEST_F(TileMapContacts, RectangleMovingRightEntersTheColumnThenScansTheOtherSides) {
    Use({{3, 0}, {3, 1}, {2, 1}});
    // Right edge from x = 90 (column 2) to 100 (column 3); rows 0 and 1.
    DynamicObject* object = Move(box.get(), Vector2D(80, 40), Vector2D(90, 40));
    ASSERT_EQ(object->GetCollisionBuffer().tileMapContacts.used, 1);
    const TMAP_C& record = Record(object);
    // Placed back so that the right edge lies on x = 96.
    EXPECT_EQ(News(record), "3,0:1 n(-1,0) p(86,40) 3,1:1 n(-1,0) p(86,40)");
    EXPECT_EQ(record.newEntries[0].id, 40);
    EXPECT_EQ(record.newEntries[0].zAngle, 0.0f);
    // Then the top, left and bottom sides, in that order.
    EXPECT_EQ(Statics(record), "2,1:3@0 3,1:3@0 2,1:2@0 3,0:6@0");
}

TEST_F(TileMapContacts, RectangleMovingAcrossBothBoundariesUsesThePreviousRowsAndColumns) {
    Use({{3, 1}, {2, 2}, {3, 2}});
    // From columns 2..2, rows 1..1 to columns 2..3, rows 1..2.
    DynamicObject* object = Move(box.get(), Vector2D(80, 48), Vector2D(90, 60));
    const TMAP_C& record = Record(object);
    // The right strip over the old row 1, the top strip over the old column
    // 2: the corner cell (3, 2) is in neither.
    EXPECT_EQ(News(record), "3,1:1 n(-1,0) p(86,60) 2,2:3 n(0,-1) p(90,54)");
    EXPECT_EQ(Statics(record), "2,2:2@0 3,1:6@0");
}

TEST_F(TileMapContacts, RectangleAtRestTouchesAllFourSidesOrNothing) {
    Use({{3, 1}});
    DynamicObject* inside = Move(box.get(), Vector2D(112, 48), Vector2D(112, 48));
    EXPECT_EQ(News(Record(inside)), "");
    EXPECT_EQ(Statics(Record(inside)), "3,1:6@0 3,1:3@0 3,1:2@0 3,1:1@0");

    DynamicObject* away = Move(box.get(), Vector2D(200, 200), Vector2D(200, 200));
    EXPECT_EQ(away->GetCollisionBuffer().tileMapContacts.used, 0);
    EXPECT_EQ(Record(away).currentStaticIdsNumber, 0u);
}

TEST_F(TileMapContacts, PassRecordsTheMapsIdAndOwnerAndHonoursTheZMask) {
    Core::Object owner;
    map->SetOwner(&owner);
    map->SetZCollision(7);
    Use({{3, 1}});
    DynamicObject* refused = Move(box.get(), Vector2D(112, 48), Vector2D(112, 48));
    EXPECT_EQ(refused->GetCollisionBuffer().tileMapContacts.used, 0);  // Z 7 not allowed

    refused->SetCanCollid(7u, true);
    engine.Update(0.016f);
    ASSERT_EQ(refused->GetCollisionBuffer().tileMapContacts.used, 1);
    const TMAP_C& record = Record(refused);
    EXPECT_EQ(static_cast<uint32_t>(record.id), MakeCollisionId(TILE_MAP_BASE + static_cast<uint32_t>(map->serial), 0, 7));
    EXPECT_EQ(record.owner, &owner);
    EXPECT_TRUE(engine.ObjectInCollision(MakeCollisionId(DYNAMIC_OBJECT_BASE + 1, 0, 0)));

    // Serials keep growing with every map made; past the id's 16 bits they
    // wrap there instead of spilling into the Z and layer bytes.
    map->serial = 60000;
    engine.Update(0.016f);
    EXPECT_EQ(static_cast<uint32_t>(Record(refused).id), MakeCollisionId((60000 + TILE_MAP_BASE) & 0xFFFFu, 0, 7));

    // Off the map's rectangle nothing is tested.
    map->boundingRect = KivRect(10, 0, 10, 0);
    engine.Update(0.016f);
    EXPECT_EQ(refused->GetCollisionBuffer().tileMapContacts.used, 0);
}

TEST_F(TileMapContacts, HotSpotResting) {
    Use({{3, 1}});
    // Hot spot 0 rests in an empty cell, hot spot 1 in the used one; the
    // rectangle over used cells does not count with the flag off.
    ActorPointer actor = MakeActorWith(KivRect(40, -40, 40, -40), {Vector2D(-40, 0), Vector2D(0, 0)});
    DynamicObject* object = Move(actor.get(), Vector2D(112, 48), Vector2D(112, 48), false);
    EXPECT_EQ(Statics(Record(object)), "3,1:0@1");
    EXPECT_EQ(News(Record(object)), "");

    // Without hot spots the map is never touched.
    DynamicObject* bare = Move(box.get(), Vector2D(112, 48), Vector2D(112, 48), false);
    EXPECT_EQ(bare->GetCollisionBuffer().tileMapContacts.used, 0);
}

TEST_F(TileMapContacts, HotSpotCrossings) {
    ActorPointer actor = MakeActorWith(KivRect(1, -1, 1, -1), {Vector2D(0, 0)});
    const struct {
        const char* why;
        Vector2D from, to;
        std::string news;
    } cases[] = {
        {"right only", Vector2D(90, 40), Vector2D(100, 40), "3,1:1 n(-1,0) p(96,40)"},
        {"up only", Vector2D(80, 60), Vector2D(80, 70), "2,2:3 n(0,-1) p(80,64)"},
        {"exactly through the corner", Vector2D(80, 48), Vector2D(112, 80), "3,2:4 n(-1,-1) p(96,64)"},
        // c < 0: the vertical boundary first, the path's own slope gives the
        // other coordinate.
        {"vertical face first", Vector2D(80, 50), Vector2D(112, 70), "3,1:1 n(-1,0) p(96,60) 3,2:3 n(0,-1) p(102.4,64)"},
        {"horizontal face first", Vector2D(80, 50), Vector2D(100, 80),
         "2,2:3 n(0,-1) p(89.3333,64) 3,2:1 n(-1,0) p(96,74)"},
    };
    for (const auto& c : cases) {
        engine.Clear();
        engine.AddLayer();
        map = NewGridMap(10, 8, 32);
        tile = AddTile(*map, 40);
        Use({{3, 1}, {2, 2}, {3, 2}});
        engine.AddObject(map, 0, Vector2D(0, 0));
        DynamicObject* object = Move(actor.get(), c.from, c.to, false);
        EXPECT_EQ(News(Record(object)), c.news) << c.why;
    }
}

TEST_F(TileMapContacts, CrossingsWithoutASlopeCountAsCornerCrossings) {
    Use({{2, 2}});
    // A hot spot 20 to the right of the position turns a quarter about it:
    // from (100, 48) in cell (3, 1) to cell (2, 2), left and up. Alone, or
    // with a move straight up, the path has no slope.
    ActorPointer actor = MakeActorWith(KivRect(1, -1, 1, -1), {Vector2D(20, 0)});
    for (const Vector2D& to : {Vector2D(80, 48), Vector2D(80, 52)}) {
        DynamicObject* object = Move(actor.get(), Vector2D(80, 48), to, false, 0.0f, 90.0f);
        const TMAP_C& record = Record(object);
        ASSERT_EQ(record.currentNewIdsNumber, 1u) << to.y;
        const TMAP_DATA& entry = record.newEntries[0];
        EXPECT_EQ(entry.collisionSide, TILE_SIDE_LEFT_TOP);
        EXPECT_EQ(entry.normal, Vector2D(1, -1));
        EXPECT_EQ(entry.hotSpotIndex, 0);
        EXPECT_EQ(entry.zAngle, 0.0f);
        // The corner (96, 64) less the hot spot's offset (0, 20).
        EXPECT_NEAR(entry.position.x, 96.0f, 1e-3f);
        EXPECT_NEAR(entry.position.y, 44.0f, 1e-3f);
    }
}

TEST_F(TileMapContacts, CellIdOfANeighbour) {
    // Each neighbour of cell (3, 3) holds its own tile, with its direction as id.
    const std::pair<int32_t, int32_t> neighbours[] = {{3, 4}, {3, 2}, {2, 3}, {4, 3}, {4, 4}, {4, 2}, {2, 4}, {2, 2}};
    for (int32_t direction = 1; direction <= 8; ++direction) {
        const auto [column, row] = neighbours[direction - 1];
        Place(*map, column, row, AddTile(*map, static_cast<uint8_t>(direction)));
    }
    const Vector2D point(100, 100);
    for (int32_t direction = 1; direction <= 8; ++direction)
        EXPECT_EQ(map->GetCollidedCellId(point, direction), direction);
    EXPECT_EQ(map->GetCollidedCellId(point, 9), NO_TILE_ID);
    EXPECT_EQ(map->GetCollidedCellId(point, 0), NO_TILE_ID);
    EXPECT_EQ(map->GetCollidedCellId(Vector2D(300, 100), CELL_RIGHT), NO_TILE_ID);  // column 10: off the grid
    EXPECT_EQ(map->GetCollidedCellId(Vector2D(1e30f, 100), CELL_LEFT), NO_TILE_ID);
}

TEST_F(TileMapContacts, CellIdsAlongTheRectangle) {
    // The rectangle covers columns 2..3 and rows 1..2; each of those cells
    // has its own id: 10 x column + row.
    for (int32_t column = 2; column <= 3; ++column)
        for (int32_t row = 1; row <= 2; ++row)
            Place(*map, column, row, AddTile(*map, static_cast<uint8_t>(10 * column + row)));
    DynamicObject* object = Move(box.get(), Vector2D(90, 60), Vector2D(90, 60));
    const struct {
        int32_t direction;
        std::vector<uint8_t> ids;
    } cases[] = {
        {CELL_UP, {22, 32}},
        {CELL_DOWN, {21, 31}},
        {CELL_LEFT, {21, 22}},
        {CELL_RIGHT, {31, 32}},
        // A row, a column, and the cell where they meet once more.
        {CELL_UP_RIGHT, {22, 32, 31, 32, 32}},
        {CELL_DOWN_RIGHT, {21, 31, 31, 32, 31}},
        {CELL_UP_LEFT, {22, 32, 21, 22, 22}},
        {CELL_DOWN_LEFT, {21, 31, 21, 22, 21}},
        {9, {}},
    };
    std::vector<uint8_t> ids = {99};
    for (const auto& c : cases) {
        map->GetCollidedCellsIDWithBoundingRectangle(*object, c.direction, ids);
        EXPECT_EQ(ids, c.ids) << c.direction;
    }

    // Hot spots: each gives its neighbour's id, unused neighbours none.
    ActorPointer actor = MakeActorWith(KivRect(1, -1, 1, -1), {Vector2D(0, 0), Vector2D(32, 0), Vector2D(200, 0)});
    DynamicObject* spots = Move(actor.get(), Vector2D(80, 40), Vector2D(80, 40), false);
    ids.clear();
    map->GetCollidedCellsIDWithHotSpots(*spots, CELL_UP, ids);
    EXPECT_EQ(ids, (std::vector<uint8_t>{22, 32}));
}

}  // namespace
